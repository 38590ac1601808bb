// Where the JavaScript of a pan and of a drag at zoom 1 goes, in headless
// Chromium: the built editor opens a generated project (the steps of
// bench/project-bench.mjs), zooms to 1, and pans the view, then drags the
// node nearest the middle, each with the DevTools protocol's sampling
// profiler running, and prints for each the steps per second and the
// functions that took the most time themselves and with what they called.
//
//   node bench/project-step-profile.mjs [nodes] [--top=N] [--steps=N] [--save=prefix]
//
// Nodes are 20,000 unless given, steps 30. --save writes prefix-pan.cpuprofile
// and prefix-drag.cpuprofile for DevTools (an editor built with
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
const option = (name) => args.find((arg) => arg.startsWith(`--${name}=`))?.slice(name.length + 3);
const count = Number(args.find((arg) => !arg.startsWith("--")) ?? 20000);
const top = Number(option("top") ?? 25);
const steps = Number(option("steps") ?? 30);

const app = await serve(appPages);
const browser = await launch();
try {
  const { text } = generateProject(count);
  const name = JSON.parse(text).name;
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, locale: "en-US" });
  const page = await context.newPage();
  await page.goto(`${app.url}/index.html`);
  await page.locator(".editor").waitFor();
  await offerProjectFile(page, text);
  await page.keyboard.press("Control+o");
  const open = page.getByRole("button", { name: "Open local project" });
  await open.waitFor();
  await open.click();
  await openedAs(page, name);
  await settle(page);
  await zoomTo(page, 1);
  await page.waitForTimeout(600);

  const cdp = await context.newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  const profiled = async (label, start, button) => {
    if (!start) return console.log(`\n${label}: no spot to start from`);
    await cdp.send("Profiler.start");
    const rate = await stepsPerSecond(page, start, button, steps);
    const { profile } = await cdp.send("Profiler.stop");
    const saveTo = option("save");
    if (saveTo) writeFileSync(`${saveTo}-${label}.cpuprofile`, JSON.stringify(profile));
    const { total, self, withCallees } = summarizeProfile(profile, top);
    console.log(`\n${label} at zoom 1 on ${count} nodes in Chromium: ${rate.toFixed(1)} steps/s, ${total.toFixed(0)} ms sampled`);
    console.log(`Self time:\n${self}`);
    console.log(`With callees:\n${withCallees}`);
  };
  await profiled("pan", await paneSpot(page, { x: steps * 3 + 8, y: steps * 2 }), "middle");
  await profiled("drag", await nodeSpot(page, ".react-flow__node-task"), "left");
} finally {
  await browser.close();
  app.close();
}
