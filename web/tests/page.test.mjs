// The web page in Chromium, driven as a person would use it: by the names of its controls.
// The C programs (B90_PROGRAMS) are the reference for what it writes.
//   node --test web/tests/
// Needs `cmake --workflow --preset wasm` (the page), `cmake --workflow --preset release` (the
// programs), `npm ci` (playwright-core) and Chromium (CHROMIUM, else chromium on PATH).
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { serve } from "./static_server.mjs";

const top = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const programs = process.env.B90_PROGRAMS ?? join(top, "build/release");
const site = join(top, "build/wasm/web");

function b90(args, input) {
  const run = spawnSync(join(programs, "b90"), args, { input, maxBuffer: 1 << 28 });
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout;
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
}

let server;
// Another origin, which nothing of the page may reach.
let elsewhere;
const elsewhereRequests = [];
let browser;
let page;
let folder;
// Console errors, uncaught exceptions and requests that leave the page's origin.
const problems = [];

before(async () => {
  server = await serve(site);
  elsewhere = await serve(site, (request) => elsewhereRequests.push(request.url));
  folder = mkdtempSync(join(tmpdir(), "b90-page-"));
  browser = await chromium.launch({
    executablePath: findChromium(),
    // No background traffic of the browser's own: the tests watch every request.
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run", "--disable-quic"],
  });
  const context = await browser.newContext({ acceptDownloads: true });
  context.on("request", (request) => {
    const url = request.url();
    if (!url.startsWith(server.url) && !url.startsWith("blob:") && !url.startsWith("data:")) {
      problems.push(`request outside the origin: ${url}`);
    }
  });
  page = await context.newPage();
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`uncaught: ${error.message}`));
  await page.goto(server.url);
});

after(async () => {
  await browser?.close();
  server?.close();
  elsewhere?.close();
  rmSync(folder, { recursive: true, force: true });
});

const status = () => page.getByRole("status");

// Clicks `button` and waits until the status says the work is done.
async function press(button, done) {
  await page.getByRole("button", { name: button, exact: true }).click();
  try {
    await status().filter({ hasText: done }).waitFor({ timeout: 60_000 });
  } catch (error) {
    throw new Error(`${button}: the status says "${await status().textContent()}"`, { cause: error });
  }
}

async function downloaded() {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("link", { name: /^Download / }).click(),
  ]);
  return readFileSync(await download.path());
}

function writeFile(name, contents) {
  const path = join(folder, name);
  writeFileSync(path, contents);
  return path;
}

async function chooseFile(name, contents) {
  await page.getByLabel("File").setInputFiles(writeFile(name, contents));
}

// A file dropped on the page, as a person drags one there.
async function dropFile(name, contents) {
  await page.evaluate(([fileName, bytes]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], fileName));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, Array.from(contents)]);
}

test("encodes a chosen file as b90 does, with the line length asked for", async () => {
  const data = randomBytes(100_003);
  await chooseFile("data.bin", data);
  await page.getByLabel("Line length").fill("64");
  await press("Encode", /^Encoded/);
  assert.deepEqual(await downloaded(), b90(["-w", "64"], data));
  await page.getByLabel("Line length").fill("76");
});

test("decodes the text field and a chosen 8 MiB file", async (t) => {
  // Typing in the field makes the text the input again.
  const small = randomBytes(1000);
  await page.getByLabel("Text").fill(b90(["-w", "50"], small).toString("latin1"));
  await press("Decode", /^Decoded/);
  assert.deepEqual(await downloaded(), small);
  await page.getByText("… 744 bytes more").waitFor();

  const data = randomBytes(6_800_000);
  const text = b90([], data);
  assert.ok(text.length > 8 << 20);
  await chooseFile("large.txt", text);
  const started = Date.now();
  await press("Decode", /^Decoded/);
  t.diagnostic(`decoded ${text.length} bytes in ${Date.now() - started} ms`);
  assert.deepEqual(await downloaded(), data);
});

test("checks text: canonical, and each fault shown and selected in the field", async () => {
  const canonical = b90([], randomBytes(2000)).toString("latin1");
  await page.getByLabel("Text").fill(canonical);
  await press("Check", /^Canonical/);

  // A stray character put into line 3, and an emoji (two UTF-16 code units) into line 5: the
  // digits stay as they were, so the stray one is the only fault.
  const table = [
    [canonical.slice(0, 200) + "~" + canonical.slice(200), "~", 200, "character that is neither a digit nor whitespace"],
    [canonical.slice(0, 320) + "😀" + canonical.slice(320), "😀", 320, "character that is neither a digit nor whitespace"],
    ["!!!!!\nzzzzz\n", "z", 6, "group above 2^32 − 1"],
  ];
  for (const [damaged, selected, offset, reason] of table) {
    await page.getByLabel("Text").fill(damaged);
    await press("Check", /^Not canonical/);
    const line = damaged.slice(0, offset).split("\n").length;
    const column = offset - damaged.lastIndexOf("\n", offset - 1);
    assert.equal(await status().textContent(),
                 `Not canonical: ${reason} at line ${line}, column ${column} (offset ${offset}).`);
    const selection = await page.getByLabel("Text").evaluate(
      (field) => field.value.slice(field.selectionStart, field.selectionEnd));
    assert.equal(selection, selected);
  }
});

// Text of a file large enough that a run over it is still going when the test acts.
let largeText = null;
function largeFile() {
  largeText ??= b90([], randomBytes(40 << 20));
  return writeFile("large.txt", largeText);
}

test("while a run goes on, its input cannot change; another file chosen cancels it first", async () => {
  await page.getByLabel("File").setInputFiles(largeFile());
  await page.getByRole("button", { name: "Decode", exact: true }).click();
  await status().filter({ hasText: /^Decoding/ }).waitFor();
  for (const control of [page.getByLabel("File"), page.getByLabel("Line length"),
                         ...["Encode", "Decode", "Check"].map((name) => page.getByRole("button", { name, exact: true }))]) {
    assert.equal(await control.isDisabled(), true, await control.evaluate((element) => element.outerHTML));
  }
  assert.equal(await page.getByLabel("Text").evaluate((field) => field.readOnly), true);

  // A file dropped meanwhile: the run over large.txt stops, and offers nothing under any name.
  const other = randomBytes(1000);
  await dropFile("other.bin", other);
  await status().filter({ hasText: /^Cancelled: decoding large\.txt was stopped\.$/ }).waitFor();
  assert.equal(await page.getByRole("link", { name: /^Download / }).count(), 0);
  assert.match(await page.locator("#file-note").textContent(), /^other\.bin, 1,000 bytes/);

  // The result of a run names the input it was started on.
  await press("Encode", /^Encoded 1,000 bytes/);
  await page.getByRole("link", { name: /^Download other\.bin\.txt \(/ }).waitFor();
  assert.deepEqual(await downloaded(), b90([], other));
  await page.getByLabel("File").setInputFiles([]);
});

test("Cancel stops a run between its pieces; the next run goes as usual", async () => {
  await page.getByLabel("File").setInputFiles(largeFile());
  await page.getByRole("button", { name: "Check", exact: true }).click();
  await page.getByRole("button", { name: "Cancel" }).click();
  await status().filter({ hasText: /^Cancelled: checking large\.txt was stopped\.$/ }).waitFor();
  assert.equal(await page.getByRole("button", { name: "Cancel" }).isVisible(), false);
  assert.equal(await page.getByRole("button", { name: "Check", exact: true }).isDisabled(), false);
  // Whatever the stopped run had still to say is not shown.
  await page.waitForTimeout(500);
  assert.match(await status().textContent(), /^Cancelled/);
  await press("Check", /^Canonical/);
});

test("the page's policy holds in its worker: a request to another origin is refused", async () => {
  const [worker] = page.workers();
  assert.ok(worker, "the page has a worker");
  const outcome = await worker.evaluate(async (url) => {
    try {
      await fetch(url);
      return "reached";
    } catch (error) {
      return `refused: ${error.message}`;
    }
  }, `${elsewhere.url}from-the-worker`);
  assert.match(outcome, /^refused/);
  assert.deepEqual(elsewhereRequests, []);
  // The browser says why; that message is expected.
  const refusals = problems.filter((problem) => /Refused to connect .*from-the-worker/.test(problem));
  problems.splice(0, problems.length, ...problems.filter((problem) => !refusals.includes(problem)));
});

test("the package needs 'wasm-unsafe-eval' in a page's policy, as its README says", async () => {
  // A page of this origin that imports the package under each policy, and says what came of it.
  const probe = await browser.newPage();
  try {
    for (const [policy, expected] of [["script-src 'self'", /^CompileError/],
                                      ["script-src 'self' 'wasm-unsafe-eval'", /^imported$/]]) {
      await probe.route(`${server.url}probe.html`, (route) => route.fulfill({
        contentType: "text/html",
        body: `<meta http-equiv="Content-Security-Policy" content="${policy}">` +
              `<script type="module" src="probe.mjs"></script>`,
      }));
      await probe.route(`${server.url}probe.mjs`, (route) => route.fulfill({
        contentType: "text/javascript",
        body: 'import("./b90.mjs").then(() => "imported", (error) => `${error.name}: ${error.message}`)' +
              '.then((outcome) => { document.title = outcome; });',
      }));
      await probe.goto(`${server.url}probe.html`);
      await probe.waitForFunction(() => document.title !== "");
      assert.match(await probe.title(), expected, policy);
      await probe.unrouteAll();
    }
  } finally {
    await probe.close();
  }
});

test("the package in the browser, with no Buffer, answers as in Node.js", async () => {
  // The same inputs on both sides: pseudo-random bytes, and text with code units past Latin-1,
  // in one piece and past the module's 1 MiB piece.
  const run = async (b90) => {
    const bytesOf = (size, seed) => {
      const bytes = new Uint8Array(size);
      for (let i = 0; i < size; i++) {
        seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
        bytes[i] = seed >>> 24;
      }
      return bytes;
    };
    const digest = async (value) => {
      const bytes = typeof value === "string" ? new TextEncoder().encode(value) : value;
      return Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)),
                        (b) => b.toString(16).padStart(2, "0")).join("");
    };
    const answers = [];
    for (const size of [0, 20, 47, 48, 1000, (1 << 20) + 7, (3 << 20) + 1]) {
      const data = bytesOf(size, size);
      for (const lineLength of [76, 0]) {
        const text = b90.encode(data, { lineLength });
        answers.push(await digest(text), await digest(b90.decode(text)), b90.check(text));
        const wide = `${text.slice(0, text.length >> 1)}\u4e21é${text.slice(text.length >> 1)}zz`;
        answers.push(await digest(b90.decode(wide)), b90.check(wide));
      }
    }
    return answers;
  };
  const inBrowser = await page.evaluate(`(async () => (${run.toString()})(await import("./b90.mjs")))()`);
  const inNode = await run(await import(join(site, "b90.mjs")));
  assert.deepEqual(inBrowser, inNode);
});

test("the page logged no error and sent no request outside its origin", () => {
  assert.deepEqual(problems, []);
});
