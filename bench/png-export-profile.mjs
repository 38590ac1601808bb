// Where the time of one PNG export goes, in headless Chromium: the export
// benchmark's page loads a generated canvas (500 nodes unless given), then one
// export runs with the DevTools protocol's sampling profiler on, and the
// functions that took the most time, alone and with what they called, are
// printed with the export's steps.
//
//   cd frontend && npm run build:test-pages && cd .. && node bench/png-export-profile.mjs [nodes] [--top=N] [--save=file.cpuprofile]
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { startPageServer } from "./lib/page-server.mjs";
import { heaviest } from "./lib/cpu-profile.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const { launch } = await import(join(root, "tests/browser/lib.mjs"));
const pages = process.env.CANVAS_BENCH_PAGES ?? join(root, "frontend/dist-test");
if (!existsSync(join(pages, "png-export-bench.html"))) {
  console.error("Build the test pages first: cd frontend && npm run build:test-pages");
  process.exit(1);
}
const args = process.argv.slice(2);
const option = (name) => args.find((arg) => arg.startsWith(`--${name}=`))?.slice(name.length + 3);
const count = Number(args.find((arg) => /^\d+$/.test(arg)) ?? 500);
const top = Number(option("top") ?? 25);

const server = await startPageServer(pages);
const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const page = await context.newPage();
  await page.goto(`${server.origin}/png-export-bench.html`);
  await page.waitForFunction(() => window.pngBench !== undefined && document.querySelector(".stage") !== null);
  await page.evaluate((nodes) => window.pngBench.load(nodes, 1500, 40), count);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 500 });
  await cdp.send("Profiler.start");
  const figures = await page.evaluate(() => window.pngBench.exportOnce());
  const { profile } = await cdp.send("Profiler.stop");
  const saveTo = option("save");
  if (saveTo) writeFileSync(saveTo, JSON.stringify(profile));
  const steps = ["capture", "prepare", "render", "encode", "transfer", "total"].map((key) => `${key} ${figures[key].toFixed(0)} ms`).join(", ");
  console.log(`One export of ${count} nodes in Chromium, picture ${figures.width} × ${figures.height}: ${steps}`);
  const { own, total } = heaviest(profile, top);
  console.log("Own time:");
  for (const [name, ms] of own) console.log(`  ${ms.toFixed(0).padStart(8)} ms  ${name}`);
  console.log("With callees:");
  for (const [name, ms] of total) console.log(`  ${ms.toFixed(0).padStart(8)} ms  ${name}`);
} finally {
  await browser.close();
  server.close();
}
