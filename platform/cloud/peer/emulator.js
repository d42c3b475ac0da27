#!/usr/bin/env node
// A local Firestore emulator for tests and benchmarks, bound to 127.0.0.1 only.
//
//   node emulator.js serve [--port N] [--lifetime S]
//       runs in the foreground; prints the port, then serves until SIGTERM/SIGINT, until stdin
//       (when it is a pipe) closes, or for at most S seconds
//   node emulator.js start --state-dir DIR [--port N] [--lifetime S]
//       stops what an earlier `start` left in DIR, starts `serve` in the background (for at most
//       S seconds, an hour by default), writes DIR/port and DIR/pid, prints the port and returns
//   node emulator.js stop --state-dir DIR
//       stops the emulator that `start` left in DIR
//
// Port 0 (the default) lets the system pick a free one.
"use strict";

const childProcess = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

function fail(message) {
  process.stderr.write(`emulator: ${message}\n`);
  process.exit(1);
}

function requirePeer(name) {
  try {
    return require(name);
  } catch (err) {
    if (err.code === "MODULE_NOT_FOUND") {
      fail(`${name} is not installed: run \`npm ci\` in ${__dirname}`);
    }
    throw err;
  }
}

function parseArgs(argv) {
  const args = { command: argv[0], port: 0, stateDir: null, lifetime: 0 };
  for (let i = 1; i < argv.length; i += 2) {
    const value = argv[i + 1];
    if (value === undefined) fail(`missing value after ${argv[i]}`);
    if (argv[i] === "--port") args.port = Number(value);
    else if (argv[i] === "--state-dir") args.stateDir = path.resolve(value);
    else if (argv[i] === "--lifetime") args.lifetime = Number(value);
    else fail(`unknown option ${argv[i]}`);
  }
  if (!Number.isInteger(args.port) || args.port < 0 || args.port > 65535) fail("bad --port");
  if (!(args.lifetime >= 0)) fail("bad --lifetime");
  return args;
}

function serve(port, lifetime) {
  const { FirestoreServer } = requirePeer("@firestore-emulator/server");
  const grpc = requirePeer("@grpc/grpc-js");
  const emulator = new FirestoreServer();
  // The package's own start() binds every interface; its gRPC server is bound here directly so
  // that nothing outside this machine can reach it.
  const server = emulator.server;
  server.bindAsync(`127.0.0.1:${port}`, grpc.ServerCredentials.createInsecure(), (err, bound) => {
    if (err) fail(`cannot bind 127.0.0.1:${port}: ${err.message}`);
    process.stdout.write(`${bound}\n`);
  });
  const stop = () => {
    server.forceShutdown();
    process.exit(0);
  };
  // Left behind by a run that never stopped it, it still ends by itself.
  if (lifetime > 0) setTimeout(stop, lifetime * 1000).unref();
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
  // A parent that holds our stdin as a pipe and dies without stopping us closes it: don't outlive
  // it. (The background form of `start` has no such parent.)
  if (fs.fstatSync(0).isFIFO()) {
    process.stdin.on("end", stop);
    process.stdin.on("error", stop);
    process.stdin.resume();
  }
}

// Whether `pid` is still our emulator: not exited (a zombie counts as exited) and not a process
// that has since been given the same number.
function isOurEmulator(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const state = stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3);
    const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
    return state !== "Z" && cmdline.includes(__filename) && cmdline.includes("serve");
  } catch {
    return false;
  }
}

function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function start(args) {
  if (!args.stateDir) fail("start needs --state-dir");
  requirePeer("@firestore-emulator/server");
  stop(args);
  fs.mkdirSync(args.stateDir, { recursive: true });
  const portFile = path.join(args.stateDir, "port");
  const pidFile = path.join(args.stateDir, "pid");
  const logFile = path.join(args.stateDir, "emulator.log");
  fs.rmSync(portFile, { force: true });
  const out = fs.openSync(portFile + ".tmp", "w");
  const log = fs.openSync(logFile, "w");
  const child = childProcess.spawn(
    process.execPath,
    [__filename, "serve", "--port", String(args.port), "--lifetime", String(args.lifetime || 3600)],
    { detached: true, stdio: ["ignore", out, log] },
  );
  child.unref();
  fs.writeFileSync(pidFile, `${child.pid}\n`);
  const deadline = Date.now() + 15000;
  for (;;) {
    const text = fs.readFileSync(portFile + ".tmp", "utf8");
    if (text.endsWith("\n")) {
      fs.renameSync(portFile + ".tmp", portFile);
      process.stdout.write(text);
      return;
    }
    if (!isOurEmulator(child.pid)) fail(`the emulator exited early:\n${fs.readFileSync(logFile, "utf8")}`);
    if (Date.now() > deadline) {
      process.kill(child.pid, "SIGTERM");
      fail("the emulator did not report its port within 15 s");
    }
    sleep(50);
  }
}

function stop(args) {
  if (!args.stateDir) fail("stop needs --state-dir");
  const pidFile = path.join(args.stateDir, "pid");
  if (!fs.existsSync(pidFile)) return;
  const pid = Number(fs.readFileSync(pidFile, "utf8"));
  if (Number.isInteger(pid) && pid > 0 && isOurEmulator(pid)) {
    process.kill(pid, "SIGTERM");
    const deadline = Date.now() + 5000;
    while (isOurEmulator(pid) && Date.now() < deadline) sleep(20);
    if (isOurEmulator(pid)) process.kill(pid, "SIGKILL");
  }
  fs.rmSync(pidFile, { force: true });
  fs.rmSync(path.join(args.stateDir, "port"), { force: true });
}

const args = parseArgs(process.argv.slice(2));
if (args.command === "serve") serve(args.port, args.lifetime);
else if (args.command === "start") start(args);
else if (args.command === "stop") stop(args);
else fail("usage: emulator.js serve|start|stop [--port N] [--state-dir DIR]");
