// The library panel with 2,000 presets in 50 nested folders, in headless
// Chromium: how long one keystroke in the search box takes until the panel's
// new list is laid out (the key's event, the panel's render, style and
// layout), for typing a query and erasing it again.
//
//   cd frontend && npm run build:test-pages && cd .. && node bench/library-panel-bench.mjs [--rounds=N]
//
// Each keystroke is timed from its keydown to the end of its input event, by
// which the panel has rendered the new list (React renders the updates of a
// key's events before the event returns); reading the page's height there makes
// the browser lay the new list out too. The time to the next frame (rendering
// the list, style, layout, paint, and the wait for the frame) is printed too.
// Every figure is the median over the keystrokes of N rounds (3 unless given).
// Target: a median under 16 ms at 2,000 entries.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const { launch, serve } = await import(join(root, "tests/browser/lib.mjs"));
const pages = process.env.LIBRARY_BENCH_PAGES ?? join(root, "frontend/dist-test");
if (!existsSync(join(pages, "library-panel.html"))) {
  console.error("Build the test pages first: cd frontend && npm run build:test-pages");
  process.exit(1);
}

const roundsArgument = process.argv.find((argument) => argument.startsWith("--rounds="));
const rounds = roundsArgument ? Number(roundsArgument.slice("--rounds=".length)) : 3;
const count = 2000;
const query = "node 1 alpha";

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const server = await serve(pages);
const browser = await launch();
const typing = [];
const erasing = [];
const frames = [];
let shown = 0;
try {
  for (let round = 0; round < rounds; round += 1) {
    const context = await browser.newContext({ viewport: { width: 700, height: 900 } });
    const page = await context.newPage();
    await page.goto(`${server.url}/library-panel.html?lang=en&count=${count}`);
    await page.locator(".library .template-item").first().waitFor();
    shown = await page.locator(".library .template-item:not([hidden])").count();
    await page.evaluate(() => {
      window.keyTimes = [];
      window.frameTimes = [];
      let start = 0;
      window.addEventListener(
        "keydown",
        () => {
          start = performance.now();
          const from = start;
          requestAnimationFrame(() => setTimeout(() => window.frameTimes.push(performance.now() - from), 0));
        },
        true,
      );
      window.addEventListener("input", () => {
        void document.body.offsetHeight;
        window.keyTimes.push(performance.now() - start);
      });
    });
    const search = page.getByRole("searchbox", { name: "Search nodes" });
    await search.click();
    for (const character of query) {
      await page.keyboard.press(character === " " ? "Space" : character);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    }
    typing.push(...(await page.evaluate(() => window.keyTimes.splice(0))));
    frames.push(...(await page.evaluate(() => window.frameTimes.splice(0))));
    for (let index = 0; index < query.length; index += 1) {
      await page.keyboard.press("Backspace");
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    }
    erasing.push(...(await page.evaluate(() => window.keyTimes.splice(0))));
    frames.push(...(await page.evaluate(() => window.frameTimes.splice(0))));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}

const all = [...typing, ...erasing];
console.log(`library panel: ${count} presets (${shown} entries shown), ${rounds} rounds`);
console.log(`  typing "${query}":  median ${median(typing).toFixed(2)} ms per keystroke, longest ${Math.max(...typing).toFixed(2)} ms`);
console.log(`  erasing it:          median ${median(erasing).toFixed(2)} ms per keystroke, longest ${Math.max(...erasing).toFixed(2)} ms`);
console.log(`  all keystrokes:      median ${median(all).toFixed(2)} ms (target under 16 ms)`);
console.log(`  to the next frame:   median ${median(frames).toFixed(2)} ms, longest ${Math.max(...frames).toFixed(2)} ms`);
if (median(all) >= 16) process.exitCode = 1;
