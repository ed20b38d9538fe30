// The page's picture for the README: a decode of a small text, as a visitor sees it.
//   node web/tests/screenshot.mjs docs/web_page.png
import { execFileSync } from "node:child_process";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { serve } from "./static_server.mjs";

const output = process.argv[2] ?? "docs/web_page.png";
const site = resolve(fileURLToPath(new URL("../../build/wasm/web", import.meta.url)));
const executablePath = process.env.CHROMIUM ??
  execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();

const server = await serve(site);
const browser = await chromium.launch({ executablePath, args: ["--disable-background-networking"] });
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 860 }, colorScheme: "light" });
  await page.goto(server.url);
  const b90 = await import(resolve(site, "b90.mjs"));
  const text = b90.encode(new TextEncoder().encode(
    "The base-90 group encoding: five printable characters for every four bytes.\n".repeat(3)));
  await page.getByLabel("Text").fill(text);
  await page.getByRole("button", { name: "Decode" }).click();
  await page.getByRole("status").filter({ hasText: /^Decoded/ }).waitFor();
  await page.screenshot({ path: output, fullPage: true });
} finally {
  await browser.close();
  server.close();
}
