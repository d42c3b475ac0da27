#!/usr/bin/env node
// Reads documents back with Google's Node client from an emulator on 127.0.0.1 and prints them as
// one JSON object: { "<path>": { "exists": bool, "fields": { name: typed value } } }.
//
//   node reader.js --port N --project P PATH...        (PATH like stores/abc or stores/abc/users/x)
//
// A typed value names its wire kind, so that a double stays told apart from an integer:
// {"doubleValue": 3}, {"integerValue": "3"}, {"stringValue": "x"}, {"booleanValue": true},
// {"nullValue": null}, {"timestampValue": {"seconds": "1", "nanos": 0}}, {"arrayValue": [...]},
// {"mapValue": {...}}; anything else prints as {"other": "<kind>"}.
"use strict";

function fail(message) {
  process.stderr.write(`reader: ${message}\n`);
  process.exit(1);
}

let Firestore;
try {
  ({ Firestore } = require("@google-cloud/firestore"));
} catch (err) {
  if (err.code === "MODULE_NOT_FOUND") {
    fail(`@google-cloud/firestore is not installed: run \`npm ci\` in ${__dirname}`);
  }
  throw err;
}

function parseArgs(argv) {
  const args = { port: 0, project: "", paths: [] };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === "--port") args.port = Number(argv[++i]);
    else if (argv[i] === "--project") args.project = argv[++i] ?? "";
    else args.paths.push(argv[i]);
  }
  if (!Number.isInteger(args.port) || args.port <= 0) fail("needs --port N");
  if (!args.project) fail("needs --project P");
  return args;
}

// The client's raw wire values are protobufjs objects: int64 fields come as strings or Longs.
const int64 = (v) => (v === undefined || v === null ? "0" : String(v));

function typed(value) {
  const kind = value.valueType;
  switch (kind) {
    case "nullValue":
      return { nullValue: null };
    case "booleanValue":
      return { booleanValue: value.booleanValue };
    case "integerValue":
      return { integerValue: int64(value.integerValue) };
    case "doubleValue":
      return { doubleValue: value.doubleValue };
    case "stringValue":
      return { stringValue: value.stringValue };
    case "timestampValue":
      return {
        timestampValue: {
          seconds: int64(value.timestampValue.seconds),
          nanos: value.timestampValue.nanos ?? 0,
        },
      };
    case "arrayValue":
      return { arrayValue: (value.arrayValue.values ?? []).map(typed) };
    case "mapValue":
      return { mapValue: typedFields(value.mapValue.fields ?? {}) };
    default:
      return { other: String(kind) };
  }
}

function typedFields(fields) {
  return Object.fromEntries(Object.entries(fields).map(([name, v]) => [name, typed(v)]));
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  // The emulator variable makes the client talk plaintext with the emulator's owner token; the
  // fixed universe domain keeps it from probing the cloud's metadata server for credentials.
  process.env.FIRESTORE_EMULATOR_HOST = `127.0.0.1:${args.port}`;
  const db = new Firestore({ projectId: args.project, universeDomain: "googleapis.com" });
  const out = {};
  for (const path of args.paths) {
    const snapshot = await db.doc(path).get();
    // The client keeps each field's wire value beside its decoded one; only the wire value tells
    // a double 3.0 from an integer 3.
    const proto = snapshot._fieldsProto;
    if (snapshot.exists && (proto === undefined || proto === null)) {
      fail("this client version keeps no wire values (_fieldsProto)");
    }
    out[path] = { exists: snapshot.exists, fields: snapshot.exists ? typedFields(proto) : {} };
  }
  process.stdout.write(`${JSON.stringify(out)}\n`);
  await db.terminate();
}

main().catch((err) => fail(err.stack || String(err)));
