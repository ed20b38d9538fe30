// The JavaScript package against Node's own base64, and its SIMD module against the scalar one,
// on the same random data in one run. Each row is the median of interleaved runs.
//   node bench/javascript_bench.mjs [PACKAGE_FOLDER] [SCALAR_PACKAGE_FOLDER] [MiB]
// The folders default to build/wasm/package and build/wasm/scalar-package.
import { randomBytes } from "node:crypto";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const top = resolve(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "..");
const [packageFolder = join(top, "build/wasm/package"),
       scalarFolder = join(top, "build/wasm/scalar-package"), mebibytes = "64"] = process.argv.slice(2);
const b90 = await import(pathToFileURL(join(packageFolder, "index.mjs")));
const scalar = await import(pathToFileURL(join(scalarFolder, "index.mjs")));

const data = randomBytes(Number(mebibytes) << 20);
const text = b90.encode(data);
// base64 in lines of 76, as MIME writes it.
const base64 = data.toString("base64").replace(/.{76}/g, "$&\n");

const ROUNDS = 7;
function median(values) {
  return values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
}
// Seconds a call takes, for each of `calls`, measured in turns.
function time(calls) {
  const seconds = calls.map(() => []);
  for (let round = 0; round < ROUNDS; round++) {
    calls.forEach((call, i) => {
      const start = process.hrtime.bigint();
      call();
      seconds[i].push(Number(process.hrtime.bigint() - start) / 1e9);
    });
  }
  return seconds.map(median);
}

const rows = [];
function compare(what, call, baseline, baselineName) {
  const [seconds, base] = time([call, baseline]);
  rows.push([what, data.length / seconds / 1e6, baselineName, data.length / base / 1e6, base / seconds]);
}

compare("b90.decode, lines of 76", () => b90.decode(text), () => Buffer.from(base64, "base64"),
        "Buffer.from(base64)");
compare("b90.encode, lines of 76", () => b90.encode(data), () => data.toString("base64"),
        "buffer.toString(base64)");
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
