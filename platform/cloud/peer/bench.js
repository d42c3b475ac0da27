#!/usr/bin/env node
// Times the round trips that our backend makes, made by Google's Node client instead, against an
// emulator on 127.0.0.1: `count` adds of a store with a server timestamp, then `count` queries of
// a store by its code (limit 1), each after one untimed warm-up. Prints the medians as JSON:
// {"addMedianMs": ..., "queryMedianMs": ..., "count": ...}.
//
//   node bench.js --port N --project P [--count 100]
"use strict";

function fail(message) {
  process.stderr.write(`bench: ${message}\n`);
  process.exit(1);
}

let firestore;
try {
  firestore = require("@google-cloud/firestore");
} catch (err) {
  if (err.code === "MODULE_NOT_FOUND") {
    fail(`@google-cloud/firestore is not installed: run \`npm ci\` in ${__dirname}`);
  }
  throw err;
}
const { Firestore, FieldValue } = firestore;

function parseArgs(argv) {
  const args = { port: 0, project: "", count: 100 };
  for (let i = 0; i < argv.length; i += 2) {
    if (argv[i] === "--port") args.port = Number(argv[i + 1]);
    else if (argv[i] === "--project") args.project = argv[i + 1] ?? "";
    else if (argv[i] === "--count") args.count = Number(argv[i + 1]);
    else fail(`unknown option ${argv[i]}`);
  }
  if (!Number.isInteger(args.port) || args.port <= 0) fail("needs --port N");
  if (!args.project) fail("needs --project P");
  if (!Number.isInteger(args.count) || args.count <= 0 || args.count > 10000) fail("bad --count");
  return args;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function timed(count, operation) {
  await operation(-1);
  const times = [];
  for (let i = 0; i < count; ++i) {
    const start = process.hrtime.bigint();
    await operation(i);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  // As in reader.js: plaintext to the emulator, and no probing of the cloud's metadata server.
  process.env.FIRESTORE_EMULATOR_HOST = `127.0.0.1:${args.port}`;
  const db = new Firestore({ projectId: args.project, universeDomain: "googleapis.com" });
  const stores = db.collection("stores");
  await stores.add({ name: "Bench", code: "MRV-BNCH", createdAt: FieldValue.serverTimestamp() });

  const addMedianMs = await timed(args.count, (i) =>
    stores.add({ name: `Store ${i}`, code: "MRV-ADD0", createdAt: FieldValue.serverTimestamp() }),
  );
  const queryMedianMs = await timed(args.count, async () => {
    const result = await stores.where("code", "==", "MRV-BNCH").limit(1).get();
    if (result.size !== 1) throw new Error(`the query found ${result.size} stores`);
  });
  process.stdout.write(`${JSON.stringify({ addMedianMs, queryMedianMs, count: args.count })}\n`);
  await db.terminate();
}

main().catch((err) => fail(err.stack || String(err)));
