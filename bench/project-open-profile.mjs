// Where the JavaScript of an open goes, in headless Chromium: the built editor
// opens a generated project through File, Open from a picked file (the steps of
// bench/project-bench.mjs) with the DevTools protocol's sampling profiler
// running from the click until the canvas has settled, and prints the
// functions that took the most time themselves and with what they called, and
// the open's steps from the page's performance timeline. With --steps the
// open is not profiled: the view is zoomed to 1 and a pan of the view, then a
// drag of the node nearest the middle (30 pointer moves each, or N), are
// profiled one after the other, each printed with its steps per second.
//
//   node bench/project-open-profile.mjs [nodes] [--top=N] [--save=file.cpuprofile] [--steps[=N]]
//
// Nodes are 5,000 unless given. --save writes the profile for DevTools (with
// --steps, file-pan.cpuprofile and file-drag.cpuprofile; an editor built with
// `npx vite build --minify false` gives readable names). Needs the built
// editor (frontend/dist) or PROJECT_BENCH_APP.
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const { launch, serve } = await import(join(root, "tests/browser/lib.mjs"));
const { generateProject } = await import(join(root, "bench/lib/generated-project.mjs"));
const { nodeSpot, offerProjectFile, openedAs, paneSpot, settle, stepsPerSecond, zoomTo } = await import(join(root, "bench/lib/project-steps.mjs"));
const { summarizeProfile } = await import(join(root, "bench/lib/profile-summary.mjs"));
const appPages = process.env.PROJECT_BENCH_APP ?? join(root, "frontend/dist");
if (!existsSync(join(appPages, "index.html"))) {
  console.error("Build the editor first: cd frontend && npm run build");
  process.exit(1);
}

const args = process.argv.slice(2);
const option = (name) => args.find((arg) => arg === `--${name}` || arg.startsWith(`--${name}=`))?.slice(name.length + 3);
const count = Number(args.find((arg) => !arg.startsWith("--")) ?? 5000);
const top = Number(option("top") ?? 25);
const stepsOption = option("steps");
const steps = stepsOption === undefined ? undefined : Number(stepsOption) || 30;
const saveTo = option("save");

const app = await serve(appPages);
const browser = await launch();
/** Prints the profile's heaviest functions under the heading. */
const report = (heading, profile) => {
  const { total, self, withCallees } = summarizeProfile(profile, top);
  console.log(`${heading}, ${total.toFixed(0)} ms sampled`);
  console.log(`Self time:\n${self}`);
  console.log(`With callees:\n${withCallees}`);
};
try {
  const { text } = generateProject(count);
  const name = JSON.parse(text).name;
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, locale: "en-US" });
  const page = await context.newPage();
  await page.goto(`${app.url}/index.html`);
  await page.locator(".editor").waitFor();
  await offerProjectFile(page, text);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });

  await page.keyboard.press("Control+o");
  const open = page.getByRole("button", { name: "Open local project" });
  await open.waitFor();
  if (steps === undefined) await cdp.send("Profiler.start");
  const start = await page.evaluate(() => performance.now());
  await open.click();
  await openedAs(page, name);
  await settle(page);
  await page.waitForTimeout(600);
  if (steps === undefined) {
    const { profile } = await cdp.send("Profiler.stop");
    const measures = await page.evaluate(
      (from) => performance.getEntriesByType("measure").filter((entry) => entry.startTime >= from).map((entry) => `${entry.name} at ${Math.round(entry.startTime - from)}: ${Math.round(entry.duration)} ms`),
      start,
    );
    if (saveTo) writeFileSync(saveTo, JSON.stringify(profile));
    console.log(`Steps:\n  ${measures.join("\n  ")}`);
    report(`Opening ${count} nodes in Chromium`, profile);
  } else {
    await zoomTo(page, 1);
    await page.waitForTimeout(600);
    const profiled = async (label, spot, button) => {
      if (!spot) return console.log(`\n${label}: no spot to start from`);
      await cdp.send("Profiler.start");
      const rate = await stepsPerSecond(page, spot, button, steps);
      const { profile } = await cdp.send("Profiler.stop");
      if (saveTo) writeFileSync(saveTo.replace(/(\.cpuprofile)?$/, `-${label}.cpuprofile`), JSON.stringify(profile));
      report(`\nA ${label} at zoom 1 on ${count} nodes in Chromium: ${rate.toFixed(1)} steps/s`, profile);
    };
    await profiled("pan", await paneSpot(page, { x: steps * 3 + 8, y: steps * 2 }), "middle");
    await profiled("drag", await nodeSpot(page, ".react-flow__node-task"), "left");
  }
} finally {
  await browser.close();
  app.close();
}
