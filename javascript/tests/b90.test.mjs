// The package as a user has it: installed from its tarball, imported by name. The C programs
// (B90_PROGRAMS) are the reference for the text, with the shared test vectors (B90_VECTORS);
// the scalar-only module (B90_SCALAR_PACKAGE) must agree with the SIMD one on every input.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { test } from "node:test";
import { Worker } from "node:worker_threads";

import * as b90 from "b90";

const programs = process.env.B90_PROGRAMS;
const scalarPackage = process.env.B90_SCALAR_PACKAGE;
const vectors = process.env.B90_VECTORS;

// What b90 writes for `input` with these arguments.
function program(args, input) {
  const run = spawnSync(join(programs, "b90"), args, { input, maxBuffer: 1 << 28 });
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout;
}

// `text` split at random places into pieces, strings or bytes as it is.
function randomPieces(text, count) {
  const cuts = Array.from({ length: count }, () => Math.floor(Math.random() * (text.length + 1)));
  cuts.sort((a, b) => a - b);
  const pieces = [];
  let start = 0;
  for (const cut of [...cuts, text.length]) {
    pieces.push(typeof text === "string" ? text.slice(start, cut) : text.subarray(start, cut));
    start = cut;
  }
  return pieces;
}

function concatenate(arrays) {
  const whole = new Uint8Array(arrays.reduce((size, array) => size + array.length, 0));
  let at = 0;
  for (const array of arrays) {
    whole.set(array, at);
    at += array.length;
  }
  return whole;
}

// Text with everything decoding skips and the check objects to: whitespace, other ASCII, code
// units beyond it (a surrogate pair among them), and groups above 2^32 - 1.
function untidyText(size) {
  const extras = [" ", "\n", "\t", "\r", "\u007f", "~", "\u0000", "é", "😀", "zzzzz"];
  let text = "";
  for (const byte of randomBytes(size)) {
    text += byte < 230 ? String.fromCharCode(33 + (byte % 90)) : extras[byte % extras.length];
  }
  return text;
}

// Lengths around a group, a vector, a line and the module's 1 MiB piece.
const LENGTHS = [0, 1, 2, 3, 4, 5, 15, 16, 17, 63, 64, 65, 303, 304, 1000, 4099, (1 << 20) + 3];
const LINE_LENGTHS = [76, 0, 1, 7, 80];

test("encodes as b90 does, and decodes back, for every length and line length", () => {
  for (const length of LENGTHS) {
    const data = randomBytes(length);
    for (const lineLength of LINE_LENGTHS) {
      const expected = program(["-w", String(lineLength)], data).toString("latin1");
      const text = b90.encode(data, { lineLength });
      assert.ok(text === expected, `length ${length}, lines of ${lineLength}`);
      assert.deepEqual(b90.decode(text), new Uint8Array(data));
    }
    assert.equal(b90.encode(data), b90.encode(data, { lineLength: 76 }));
  }
});

test("decodes and checks as b90 -d and b90 -c do", () => {
  const text = untidyText(200_000);
  // The programs read bytes: one per code unit, as the package reads a string.
  const bytes = Uint8Array.from(text, (c) => (c.charCodeAt(0) < 0x80 ? c.charCodeAt(0) : 0xff));
  assert.deepEqual(b90.decode(text), new Uint8Array(program(["-d"], bytes)));
  const run = spawnSync(join(programs, "b90"), ["-c"], { input: bytes });
  const fault = b90.check(text);
  assert.match(run.stderr.toString(), new RegExp(`^b90: -:${fault.line}:${fault.column}: .* \\(offset ${fault.offset}\\)\n$`));
});

test("takes every kind of bytes, and strings where text is expected", () => {
  const data = randomBytes(1001);
  const text = b90.encode(data);
  const shifted = new Uint8Array(1003);
  shifted.set(data, 2);
  const shared = new Uint8Array(new SharedArrayBuffer(1001));
  shared.set(data);
  const kinds = [data, new Uint8Array(data), data.buffer.slice(data.byteOffset, data.byteOffset + 1001),
                 new DataView(shifted.buffer, 2, 1001), shifted.subarray(2), shared,
                 new Uint8ClampedArray(data)];
  for (const kind of kinds) {
    assert.equal(b90.encode(kind), text, kind.constructor.name);
  }
  const evenData = data.subarray(0, 1000);
  assert.equal(b90.encode(new Uint16Array(evenData.buffer.slice(evenData.byteOffset, evenData.byteOffset + 1000))),
               b90.encode(evenData));
  const textBytes = new TextEncoder().encode(text);
  for (const kind of [text, textBytes, textBytes.buffer, new DataView(textBytes.buffer)]) {
    assert.deepEqual(b90.decode(kind), new Uint8Array(data));
    assert.equal(b90.check(kind), null);
  }
});

test("reads bytes as they are, whatever properties the object given says", () => {
  // Own properties that lie about a view, or a view whose buffer an options getter shrinks:
  // what is encoded, decoded and checked is the bytes there are, never others.
  for (const size of [10, 100, 5000]) {
    const data = new Uint8Array(randomBytes(size));
    const text = b90.encode(data);
    const lying = new Uint8Array(data);
    for (const name of ["length", "byteLength", "byteOffset"]) Object.defineProperty(lying, name, { value: 1 << 20 });
    Object.defineProperty(lying, "buffer", { value: new ArrayBuffer(1 << 20) });
    lying.subarray = () => new Uint8Array(0);
    assert.equal(b90.encode(lying), text, `${size} bytes`);
    assert.equal(b90.encode(lying, { lineLength: 76 }), text);
    const lyingText = new Uint8Array(Buffer.from(text, "latin1"));
    Object.defineProperty(lyingText, "length", { value: 3 });
    assert.deepEqual(b90.decode(lyingText), data);
    assert.equal(b90.check(lyingText), null);

    const resizable = new ArrayBuffer(size, { maxByteLength: size });
    new Uint8Array(resizable).set(data);
    const shrinking = { get lineLength() { resizable.resize(size >> 1); return 76; } };
    assert.equal(b90.encode(new Uint8Array(resizable), shrinking), b90.encode(data.subarray(0, size >> 1)));
  }
  const fake = Object.create(Uint8Array.prototype);
  assert.throws(() => b90.encode(fake), TypeError);
  assert.throws(() => b90.decode(fake), TypeError);
});

test("decoding skips every code unit outside ! to z", () => {
  assert.deepEqual(b90.decode("!!é!!😀!\u0100!!!\uffff!!"), b90.decode("!!!!!!!!!!"));
  assert.deepEqual(b90.decode("zzzzz"), new Uint8Array([0x9f, 0x9f, 0xf5, 0x5f]));
  assert.deepEqual(b90.decode(""), new Uint8Array(0));
  assert.deepEqual(b90.decode("!"), new Uint8Array(0));
});

test("finds each fault, placed in the input as given", () => {
  const canonical = b90.encode(new Uint8Array(100));
  const table = [
    // text, kind, offset, line, column
    ["zzzzz", "group_overflow", 0, 1, 1],
    [`${canonical}!`, "lone_character", canonical.length, 3, 1],
    ["!!\n!!!\n!!!!!abc", "final_group_overflow", 12, 3, 6],
    ["!!!!!\n!!😀!!", "not_whitespace", 8, 2, 3],
    ["😀😀!", "not_whitespace", 0, 1, 1],
    ["!!!!! \t\r\n!!é", "not_whitespace", 11, 2, 3],
    // Past a vector's width, where the kernels look at 16 bytes at once.
    [`${"!".repeat(40)}é${"!".repeat(39)}`, "not_whitespace", 40, 1, 41],
  ];
  for (const [text, kind, offset, line, column] of table) {
    const expected = { kind, offset, line, column };
    assert.deepEqual(b90.check(text), expected, JSON.stringify(text));
    const checker = new b90.Checker();
    for (const piece of randomPieces(text, 3)) checker.update(piece);
    assert.deepEqual(checker.finish(), expected, `${JSON.stringify(text)} in pieces`);
  }
  // In bytes, offsets count bytes: é is two; and 0xFF is no whitespace.
  assert.deepEqual(b90.check(new TextEncoder().encode("!!é!!")),
                   { kind: "not_whitespace", offset: 2, line: 1, column: 3 });
  const bytes = new Uint8Array(80).fill(0x21);
  bytes[37] = 0xff;
  assert.deepEqual(b90.check(bytes), { kind: "not_whitespace", offset: 37, line: 1, column: 38 });
  assert.equal(b90.check(canonical), null);
  assert.equal(b90.check(""), null);
});

test("streams in random pieces give what one call gives", async () => {
  const data = randomBytes(300_000);
  const text = b90.encode(data, { lineLength: 60 });
  const untidy = untidyText(100_000);
  for (let round = 0; round < 5; round++) {
    const encoder = new b90.Encoder({ lineLength: 60 });
    const pieces = randomPieces(data, 20).map((piece) => encoder.update(piece));
    assert.equal(pieces.join("") + encoder.finish(), text);

    for (const input of [untidy, new TextEncoder().encode(untidy)]) {
      const decoder = new b90.Decoder();
      const parts = randomPieces(input, 20).map((piece) => decoder.update(piece));
      assert.deepEqual(concatenate([...parts, decoder.finish()]), b90.decode(input));
    }
  }

  const source = (pieces) => new ReadableStream({
    start(controller) {
      for (const piece of pieces) controller.enqueue(piece);
      controller.close();
    },
  });
  const collect = async (stream) => {
    const chunks = [];
    for await (const chunk of stream) chunks.push(chunk);
    return chunks;
  };
  const encoded = await collect(source(randomPieces(data, 20)).pipeThrough(new b90.EncoderStream({ lineLength: 60 })));
  assert.equal(encoded.join(""), text);
  const decoded = await collect(source(randomPieces(untidy, 20)).pipeThrough(new b90.DecoderStream()));
  assert.deepEqual(concatenate(decoded), b90.decode(untidy));
});

test("refuses wrong arguments and calls after finish", async () => {
  const data = new Uint8Array(8);
  const table = [
    [() => b90.encode("text"), TypeError],
    [() => b90.encode(12), TypeError],
    [() => b90.encode(), TypeError],
    [() => b90.encode([1, 2]), TypeError],
    [() => b90.encode(data, 76), TypeError],
    [() => b90.encode(data, null), TypeError],
    [() => b90.encode("text"), /^TypeError: data must be an ArrayBuffer or an ArrayBufferView, not string$/],
    // Where text is expected, the message says that strings are taken too.
    ...[() => b90.decode(5), () => b90.decode(null), () => b90.check({}),
        () => new b90.Checker().update([33]), () => new b90.Decoder().update(1)].map((call) =>
      [call, /^TypeError: text must be a string, an ArrayBuffer or an ArrayBufferView, not /]),
    ...[-1, 1.5, NaN, Infinity, 2 ** 53, "76", null, 10n].map((lineLength) =>
      [() => b90.encode(data, { lineLength }), RangeError]),
    [() => new b90.Encoder({ lineLength: -1 }), RangeError],
  ];
  for (const [call, error] of table) {
    assert.throws(call, error instanceof RegExp ? (thrown) => error.test(String(thrown)) : error,
                  call.toString());
  }
  assert.equal(b90.encode(data, { lineLength: 2 ** 53 - 1 }), b90.encode(data, { lineLength: 1000 }));

  // finish() ends every stream alike: whatever comes after it throws.
  for (const stream of [new b90.Encoder(), new b90.Decoder(), new b90.Checker()]) {
    stream.finish();
    const name = stream.constructor.name;
    assert.throws(() => stream.finish(), /^Error: the stream is already finished$/, `${name}.finish`);
    assert.throws(() => stream.update(data), /^Error: the stream is already finished$/, `${name}.update`);
  }

  const numbers = new ReadableStream({
    start(controller) {
      controller.enqueue(7);
      controller.close();
    },
  });
  await assert.rejects(numbers.pipeThrough(new b90.DecoderStream()).getReader().read(), TypeError);
});

test("require gives the same codec as import", () => {
  const required = createRequire(import.meta.url)("b90");
  const data = randomBytes(5000);
  assert.equal(required.version, b90.version);
  assert.equal(required.encode(data), b90.encode(data));
  assert.deepEqual(required.check("zzzzz"), b90.check("zzzzz"));
});

test("the SIMD and the scalar-only modules agree", { skip: !scalarPackage }, async () => {
  const scalar = await import(join(scalarPackage, "index.mjs"));
  assert.equal(scalar.kernel, "scalar");
  for (const size of [10, 1000, 100_000, 1_200_000]) {
    const text = untidyText(size);
    assert.deepEqual(scalar.decode(text), b90.decode(text));
    assert.deepEqual(scalar.check(text), b90.check(text));
    const canonical = b90.encode(randomBytes(size));
    assert.equal(scalar.encode(b90.decode(canonical)), canonical);
    assert.equal(scalar.check(canonical), null);
    // One fault deep in canonical text: a stray byte, or five top digits in a row.
    const at = Math.floor(Math.random() * (canonical.length - 5));
    for (const damage of ["~", "zzzzz"]) {
      const damaged = canonical.slice(0, at) + damage + canonical.slice(at + damage.length);
      assert.notEqual(b90.check(damaged), null);
      assert.deepEqual(scalar.check(damaged), b90.check(damaged));
    }
  }
});

test("the SIMD module encodes every group at a digit's carry as the scalar one does", { skip: !scalarPackage }, async () => {
  const scalar = await import(join(scalarPackage, "index.mjs"));
  // Around every multiple of 90^4 and of 90^2, where the divisions by 8100 must not round
  // across: every quotient by 8100 that a group has, beside the extremes.
  const values = [0, 1, 89, 90, 8099, 8100, 728999, 729000, 2 ** 32 - 2, 2 ** 32 - 1];
  for (let k = 1; k * 65610000 < 2 ** 32; k++) values.push(k * 65610000 - 1, k * 65610000);
  for (let k = 1; k * 8100 < 2 ** 32; k++) values.push(k * 8100 - 1, k * 8100, k * 8100 + 89, k * 8100 + 90);
  const groups = values.filter((value) => value < 2 ** 32);
  const data = new Uint8Array(4 * groups.length);
  const view = new DataView(data.buffer);
  groups.forEach((value, i) => view.setUint32(4 * i, value, true));
  for (const lineLength of [76, 0]) {
    assert.ok(b90.encode(data, { lineLength }) === scalar.encode(data, { lineLength }), `lines of ${lineLength}`);
  }
});

// The shared vectors' records: byte strings in hexadecimal, "-" for none.
function readVectors() {
  const bytes = (hex) => (hex === "-" ? new Uint8Array(0) : new Uint8Array(Buffer.from(hex, "hex")));
  return readFileSync(vectors, "utf8").split("\n")
    .filter((line) => line !== "" && !line.startsWith("#"))
    .map((line) => line.split("\t"))
    .map(([kind, ...fields]) => {
      if (kind === "encode") return { kind, lineLength: Number(fields[0]), data: bytes(fields[1]), text: bytes(fields[2]) };
      if (kind === "decode") return { kind, text: bytes(fields[0]), data: bytes(fields[1]) };
      const [text, fault, offset, line, column] = fields;
      return { kind, text: bytes(text), fault: fault === "canonical" ? null
        : { kind: fault, offset: Number(offset), line: Number(line), column: Number(column) } };
    });
}

// A byte string as text: one code unit a byte, as the package reads a string.
const latin1 = (bytes) => Buffer.from(bytes).toString("latin1");

test("the shared test vectors, one-shot and a character at a time", { skip: !vectors }, () => {
  const records = readVectors();
  assert.ok(records.length > 100);
  for (const record of records) {
    const name = JSON.stringify(latin1(record.text));
    if (record.kind === "encode") {
      const options = { lineLength: record.lineLength };
      assert.equal(b90.encode(record.data, options), latin1(record.text), name);
      const encoder = new b90.Encoder(options);
      const pieces = Array.from(record.data, (byte) => encoder.update(new Uint8Array([byte])));
      assert.equal(pieces.join("") + encoder.finish(), latin1(record.text), `${name} a byte at a time`);
    }
    if (record.kind === "encode" || record.kind === "decode") {
      for (const text of [record.text, latin1(record.text)]) {
        assert.deepEqual(b90.decode(text), record.data, name);
        const decoder = new b90.Decoder();
        const parts = Array.from(text, (_, i) => decoder.update(text.slice(i, i + 1)));
        assert.deepEqual(concatenate([...parts, decoder.finish()]), record.data, `${name} in pieces`);
      }
    }
    const fault = record.kind === "check" ? record.fault : record.kind === "encode" ? null : undefined;
    if (fault !== undefined) {
      for (const text of [record.text, latin1(record.text)]) {
        assert.deepEqual(b90.check(text), fault, name);
        const checker = new b90.Checker();
        for (let i = 0; i < text.length; i++) checker.update(text.slice(i, i + 1));
        assert.deepEqual(checker.finish(), fault, `${name} in pieces`);
      }
    }
  }
});

// The kinds of input a caller may pass, each holding `bytes`.
function inputKinds(bytes) {
  const shifted = new Uint8Array(bytes.length + 3);
  shifted.set(bytes, 3);
  const shared = new Uint8Array(new SharedArrayBuffer(bytes.length));
  shared.set(bytes);
  const kinds = [bytes, Buffer.from(bytes), bytes.slice().buffer, new DataView(shifted.buffer, 3),
                 shifted.subarray(3), shared, shared.buffer, new Uint8ClampedArray(bytes)];
  if (bytes.length % 2 === 0) kinds.push(new Uint16Array(bytes.slice().buffer));
  return kinds;
}

test("small values: every length to 300, every kind of input, as the streams and b90 do", () => {
  for (let length = 0; length <= 300; length++) {
    const data = new Uint8Array(randomBytes(length));
    const expected = program([], data).toString("latin1");
    for (const input of inputKinds(data)) {
      assert.equal(b90.encode(input), expected, `${length} bytes as ${input.constructor.name}`);
    }
    for (const lineLength of [0, 1, 4, 5, 6, 7, 76]) {
      const encoder = new b90.Encoder({ lineLength });
      const streamed = encoder.update(data) + encoder.finish();
      assert.equal(b90.encode(data, { lineLength }), streamed, `${length} bytes, lines of ${lineLength}`);
    }

    // Text with everything decoding skips, as a string and as every kind of bytes.
    const text = untidyText(length);
    const textBytes = Uint8Array.from(text, (c) => (c.charCodeAt(0) < 0x80 ? c.charCodeAt(0) : 0xff));
    const decoded = new Uint8Array(program(["-d"], textBytes));
    const decoder = new b90.Decoder();
    assert.deepEqual(concatenate([decoder.update(text), decoder.finish()]), decoded);
    for (const input of [text, ...inputKinds(textBytes)]) {
      assert.deepEqual(b90.decode(input), decoded, `${JSON.stringify(text)} as ${input.constructor.name}`);
    }
    assert.deepEqual(b90.decode(expected), data);
  }
});

test("text of code units above 0xFF, in one piece and in several", () => {
  // A code unit whose low byte is a digit or whitespace must not pass for it.
  for (const size of [10, 1000, (1 << 20) + 10]) {
    const canonical = b90.encode(randomBytes(size));
    const at = Math.floor(canonical.length / 2);
    for (const unit of ["\u0121", "\u010a", "\u4e20", "\ud83d"]) {
      const damaged = canonical.slice(0, at) + unit + canonical.slice(at);
      assert.deepEqual(b90.decode(damaged), b90.decode(canonical), `U+${unit.charCodeAt(0).toString(16)}`);
      const line = damaged.slice(0, at).split("\n").length;
      const column = at - damaged.lastIndexOf("\n", at - 1);
      assert.deepEqual(b90.check(damaged), { kind: "not_whitespace", offset: at, line, column });
    }
  }
});

test("encode refuses, before any work, text longer than a string holds", () => {
  // 2^29 - 24 characters is V8's longest string: 430 MiB of data encode to more.
  const data = new Uint8Array(430 << 20);
  const message = /^RangeError: encode: the text would be \d+ characters, and a string holds at most 536870888; encode it in pieces with Encoder or EncoderStream$/;
  for (const lineLength of [76, 0]) {
    assert.throws(() => b90.encode(data, { lineLength }), (error) => message.test(String(error)));
  }
  assert.throws(() => new b90.Encoder().update(data), /^RangeError: Encoder\.update: the text would be/);
});

test("a SharedArrayBuffer written by another thread meanwhile: the answer for the bytes as read", async () => {
  // A worker keeps turning digits into other bytes and back while this thread encodes, decodes
  // and checks the buffer, whole and in views of several sizes.
  const shared = new SharedArrayBuffer((3 << 20) + 5);
  const view = new Uint8Array(shared);
  const worker = new Worker(`
    const { workerData, parentPort } = require("node:worker_threads");
    const bytes = new Uint8Array(workerData);
    const stop = new Int32Array(new SharedArrayBuffer(4));
    parentPort.postMessage(stop.buffer);
    let seed = 1;
    while (Atomics.load(stop, 0) === 0) {
      for (let i = 0; i < 4096; i++) {
        seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
        bytes[seed % bytes.length] = [0x21, 0x7a, 0x0a, 0x7e][seed >>> 30];
      }
    }`, { eval: true, workerData: shared });
  const stop = new Int32Array(await new Promise((resolve) => worker.once("message", resolve)));
  try {
    for (let round = 0; round < 8; round++) {
      for (const size of [20, 300, 70_000, shared.byteLength]) {
        const input = round % 2 === 0 ? view.subarray(0, size) : new DataView(shared, 0, size);
        assert.equal(b90.encode(input).length, b90.encode(new Uint8Array(size)).length);
        // At most the bytes of every character a digit.
        const most = b90.decode("!".repeat(size)).length;
        assert.ok(b90.decode(input).length <= most);
        const decoder = new b90.Decoder();
        assert.ok(decoder.update(input).length + decoder.finish().length <= most);
        const fault = b90.check(input);
        assert.ok(fault === null || (fault.offset < size && fault.line >= 1 && fault.column >= 1));
      }
    }
  } finally {
    Atomics.store(stop, 0, 1);
    await worker.terminate();
  }
});

test("B90_KERNEL: a kernel of this module, one of another build's, or no kernel's name", () => {
  const load = (kernel) => spawnSync(process.execPath, ["--input-type=module", "-e",
    'const b90 = await import("b90"); console.log(b90.kernel, b90.encode(new Uint8Array([1, 2, 3])).trim())'],
    { env: { ...process.env, B90_KERNEL: kernel }, encoding: "utf8" });
  const expected = `${b90.kernel} ${b90.encode(new Uint8Array([1, 2, 3])).trim()}\n`;
  assert.equal(load("scalar").stdout, `scalar ${b90.encode(new Uint8Array([1, 2, 3])).trim()}\n`);
  // Another build's kernel, or none: the fastest of this module runs, and `kernel` names it.
  for (const kernel of ["avx2", "sse4.1", "avx512", "neon", ""]) {
    assert.equal(load(kernel).stdout, expected, kernel);
  }
  for (const kernel of ["avx3", "SCALAR", "simd128 ", "a-name-longer-than-the-room"]) {
    const run = load(kernel);
    assert.notEqual(run.status, 0);
    // The words of the C programs and the Python module.
    assert.ok(run.stderr.includes(`Error: B90_KERNEL names no kernel: '${kernel}' (the kernels are scalar, sse4.1, avx2, avx512, neon and simd128)\n`), run.stderr);
  }
});

test("a call begun from a replaced built-in in the middle of another is refused; the other holds", () => {
  // Text of more than one of the module's pieces, so that a one-shot decode and check cut it
  // with String.prototype.slice between calls into the module.
  const data = randomBytes((2 << 20) + 7);
  const text = b90.encode(data);
  const entries = {
    encode: () => b90.encode(new Uint8Array(100)),
    decode: () => b90.decode("!".repeat(100)),
    check: () => b90.check("!!!!!"),
    Encoder: () => new b90.Encoder({ lineLength: 200 }).update(new Uint8Array(50)),
    Decoder: () => new b90.Decoder().update("!!!"),
    Checker: () => new b90.Checker(),
  };
  const slice = String.prototype.slice;
  for (const [name, call] of Object.entries(entries)) {
    const refusals = [];
    String.prototype.slice = function (...args) {
      try {
        call();
      } catch (error) {
        refusals.push(String(error));
      }
      return slice.apply(this, args);
    };
    let decoded;
    let fault;
    try {
      decoded = b90.decode(text);
      fault = b90.check(text);
    } finally {
      String.prototype.slice = slice;
    }
    assert.ok(refusals.length > 0 && refusals.every((r) => /began in the middle of another/.test(r)),
              `${name}: ${refusals[0]}`);
    assert.deepEqual(Buffer.from(decoded), data, name);
    assert.equal(fault, null, name);
  }
  // Nothing was left held.
  assert.equal(b90.decode(b90.encode(data.subarray(0, 1000))).length, 1000);
});
