// Assembles the npm package from the sources in src/ and a built module:
//   node build_package.mjs MODULE.wasm OUTPUT_FOLDER VERSION
// index.mjs (import) and index.cjs (require) are the same codec with the module inside, each
// with the loader its module system allows: an ES module may wait for an asynchronous compile.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [modulePath, output, version] = process.argv.slice(2);
if (!modulePath || !output || !/^\d+\.\d+\.\d+$/.test(version ?? "")) {
  console.error("usage: node build_package.mjs MODULE.wasm OUTPUT_FOLDER VERSION");
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const source = (name) => readFileSync(join(here, "src", name), "utf8");

const banner = `// b90 ${version}: the base-90 group encoding on WebAssembly. Built from the b90 sources; MIT licence.\n`;
const body = [
  `const MODULE_BASE64 = "${readFileSync(modulePath).toString("base64")}";\n`,
  source("load_module.js"),
  source("codec.js"),
].join("\n");

mkdirSync(output, { recursive: true });
writeFileSync(join(output, "index.mjs"), `${banner}${body}\n${source("esm_entry.js")}`);
writeFileSync(join(output, "index.cjs"), `${banner}"use strict";\n${body}\n${source("cjs_entry.js")}`);
const types = source("b90.d.ts");
writeFileSync(join(output, "index.d.mts"), types);
writeFileSync(join(output, "index.d.cts"), types);
const manifest = JSON.parse(source("package.json"));
manifest.version = version;
writeFileSync(join(output, "package.json"), `${JSON.stringify(manifest, null, 2)}\n`);
copyFileSync(join(here, "src", "README.md"), join(output, "README.md"));
copyFileSync(join(here, "..", "LICENSE"), join(output, "LICENSE"));
