// The JavaScript package against Node's own base64, and its SIMD module against the scalar one,
// on the same random data in one run. Each figure is the median of interleaved runs.
//   node bench/javascript_bench.mjs [PACKAGE_FOLDER] [SCALAR_PACKAGE_FOLDER] [MiB]
//       large values: MB/s of each call on MiB mebibytes (64 by default)
//   node bench/javascript_bench.mjs --small [--rounds=N] [PACKAGE_FOLDER]
//       small values: nanoseconds a call, as tab-separated rows for bench/small_values.sh
//   node bench/javascript_bench.mjs --thresholds [--rounds=N] [PACKAGE_FOLDER]
//       the package's plain JavaScript against its module, length by length, where the one-shot
//       calls pick one: the package's own file with its thresholds set to 0 and past 300
// The folders default to build/wasm/package and build/wasm/scalar-package.
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const top = resolve(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "..");
const flags = process.argv.slice(2).filter((arg) => arg.startsWith("--"));
const [packageFolder = join(top, "build/wasm/package"),
       scalarFolder = join(top, "build/wasm/scalar-package"), mebibytes = "64"] =
  process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
const roundsFlag = flags.find((flag) => flag.startsWith("--rounds="));
const ROUNDS = roundsFlag ? Number(roundsFlag.slice("--rounds=".length)) : flags.length > 0 ? 11 : 7;
const b90 = await import(pathToFileURL(join(packageFolder, "index.mjs")));

function median(values) {
  return values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
}

// The last result, kept so that no call is optimised away.
let kept;

// Seconds a call takes, for each of `calls`, measured in turns; each turn makes `repeat` calls.
function time(calls, repeat = 1) {
  const seconds = calls.map(() => []);
  for (let round = 0; round < ROUNDS; round++) {
    calls.forEach((call, i) => {
      const start = process.hrtime.bigint();
      for (let n = 0; n < repeat; n++) kept = call();
      seconds[i].push(Number(process.hrtime.bigint() - start) / 1e9 / repeat);
    });
  }
  return seconds.map(median);
}

// Calls enough to take about 20 ms a turn.
function repeatFor(size) {
  return Math.max(20, Math.floor(2e6 / (size + 20)));
}

if (flags.includes("--small")) {
  // One call on a value of each size, as a caller makes it: encode in lines of 76, the default,
  // and decode that text; Buffer's base64 on the same data and its text.
  for (const size of [16, 100, 1000]) {
    const data = randomBytes(size);
    const text = b90.encode(data);
    const base64 = data.toString("base64");
    const repeat = repeatFor(size);
    // Encodes and decodes in turns of their own: the garbage of the results each makes (for
    // decoding, a buffer each that a thread of the collector frees) slows the call after it.
    const [encode, toBase64] = time([() => b90.encode(data), () => data.toString("base64")], repeat);
    // And what making decode's result alone costs: a Uint8Array of its own, which Buffer's
    // pooled result is not.
    const [decode, fromBase64, result] = time([
      () => b90.decode(text), () => Buffer.from(base64, "base64"), () => new Uint8Array(size)],
      repeat);
    console.log(["JavaScript", "encode", size, encode * 1e9, toBase64 * 1e9, "buf.toString(\"base64\")"].join("\t"));
    console.log(["JavaScript", "decode", size, decode * 1e9, fromBase64 * 1e9, "Buffer.from(text, \"base64\")"].join("\t"));
    console.log(["JavaScript", "new Uint8Array(bytes) alone", size, result * 1e9, fromBase64 * 1e9,
                 "Buffer.from(text, \"base64\")"].join("\t"));
  }
} else if (flags.includes("--thresholds")) {
  // The same file twice as data: modules, one always in plain JavaScript up to 300 bytes and one
  // always in the module.
  const source = readFileSync(join(packageFolder, "index.mjs"), "utf8");
  const variant = (smallest) => {
    let changed = source;
    for (const name of ["SMALL_DATA", "SMALL_TEXT", "SHORT_COPY"]) {
      const pattern = new RegExp(`const ${name} = \\d+;`);
      if (!pattern.test(changed)) throw new Error(`${name} is not in ${packageFolder}/index.mjs`);
      changed = changed.replace(pattern, `const ${name} = ${smallest};`);
    }
    return import(`data:text/javascript;base64,${Buffer.from(changed).toString("base64")}`);
  };
  const plain = await variant(1000);
  const module = await variant(0);
  console.log(`Node ${process.versions.node}; ns a call, medians of ${ROUNDS}`);
  console.log("| bytes | encode, plain JavaScript | encode, the module | text | decode, plain JavaScript | decode, the module |");
  console.log("|---:|---:|---:|---:|---:|---:|");
  for (const size of [0, 4, 8, 16, 24, 32, 40, 48, 56, 64, 96, 128]) {
    const data = randomBytes(size);
    const text = b90.encode(data);
    const [plainEncode, moduleEncode, plainDecode, moduleDecode] = time([
      () => plain.encode(data), () => module.encode(data),
      () => plain.decode(text), () => module.decode(text)], repeatFor(size));
    console.log(`| ${size} | ${(plainEncode * 1e9).toFixed(0)} | ${(moduleEncode * 1e9).toFixed(0)} | ` +
                `${text.length} | ${(plainDecode * 1e9).toFixed(0)} | ${(moduleDecode * 1e9).toFixed(0)} |`);
  }
} else {
  const scalar = await import(pathToFileURL(join(scalarFolder, "index.mjs")));
  const data = randomBytes(Number(mebibytes) << 20);
  const text = b90.encode(data);
  // base64 in lines of 76, as MIME writes it.
  const base64 = data.toString("base64").replace(/.{76}/g, "$&\n");

  const rows = [];
  const compare = (what, call, baseline, baselineName) => {
    const [seconds, base] = time([call, baseline]);
    rows.push([what, data.length / seconds / 1e6, baselineName, data.length / base / 1e6, base / seconds]);
  };
  compare("b90.decode, lines of 76", () => b90.decode(text), () => Buffer.from(base64, "base64"),
          "Buffer.from(base64)");
  compare("b90.encode, lines of 76", () => b90.encode(data), () => data.toString("base64"),
          "buffer.toString(base64)");
  // One call a task, as a server makes them: what a batch of calls in one task shares, it
  // makes again each time.
  const task = () => new Promise((resolve) => setTimeout(resolve, 0));
  const seconds = [[], []];
  for (let round = 0; round < ROUNDS; round++) {
    for (const [i, call] of [() => b90.encode(data), () => data.toString("base64")].entries()) {
      await task();
      const start = process.hrtime.bigint();
      kept = call();
      seconds[i].push(Number(process.hrtime.bigint() - start) / 1e9);
    }
  }
  const [alone, aloneBase] = seconds.map(median);
  rows.push(["b90.encode, lines of 76, one call a task", data.length / alone / 1e6,
             "buffer.toString(base64)", data.length / aloneBase / 1e6, aloneBase / alone]);
  compare("b90.check", () => b90.check(text), () => b90.decode(text), "b90.decode");
  compare("b90.decode (simd128)", () => b90.decode(text), () => scalar.decode(text), "scalar module");
  compare("b90.encode (simd128)", () => b90.encode(data), () => scalar.encode(data), "scalar module");
  compare("b90.check (simd128)", () => b90.check(text), () => scalar.check(text), "scalar module");

  console.log(`Node ${process.versions.node}, ${mebibytes} MiB of random data; MB/s of data, medians of ${ROUNDS}`);
  console.log("| what | MB/s | against | MB/s | speed-up |");
  console.log("|---|---:|---|---:|---:|");
  for (const [what, rate, against, baseRate, ratio] of rows) {
    console.log(`| ${what} | ${rate.toFixed(0)} | ${against} | ${baseRate.toFixed(0)} | ${ratio.toFixed(2)}× |`);
  }
}
