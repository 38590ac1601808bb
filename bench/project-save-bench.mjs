// Saving big projects as a user does, in headless Chromium: the built editor
// opens a generated project through File, Open, then saves it with Ctrl+S
// into the file it opened and with Save As into a new file, several times.
// Each figure is printed next to JSON.stringify of the same project in the
// page and the write of its text into a file, measured in the same run.
//
//   node bench/project-save-bench.mjs [sizes…] [--rounds=N] [--profile]
//
// Sizes are 1,000, 5,000 and 20,000 nodes unless given; figures are medians
// of N saves (3 unless given). "longest task" is the longest task of the page
// while the save ran. With --profile, the page's JavaScript is sampled during
// one more Ctrl+S and the functions that took the most time are listed.
// Target: a save within 3x of the baseline, and no task over 200 ms.
// Needs the built editor (frontend/dist); scripts/bench.sh builds it.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const { launch, serve } = await import(join(root, "tests/browser/lib.mjs"));
const { generateProject } = await import(join(root, "bench/lib/generated-project.mjs"));
const { heaviest } = await import(join(root, "bench/lib/cpu-profile.mjs"));
const { median, offerProjectFile, saveSteps, settle, startLongTasks } = await import(join(root, "bench/lib/project-steps.mjs"));
const appPages = process.env.PROJECT_BENCH_APP ?? join(root, "frontend/dist");
if (!existsSync(join(appPages, "index.html"))) {
  console.error("Build the editor first: cd frontend && npm run build (scripts/bench.sh does it)");
  process.exit(1);
}

const args = process.argv.slice(2);
const roundsArg = args.find((arg) => arg.startsWith("--rounds="));
const rounds = roundsArg ? Math.max(1, Number(roundsArg.slice("--rounds=".length)) || 1) : 3;
const profile = args.includes("--profile");
const sizes = args.map(Number).filter((value) => value > 0);
const counts = sizes.length > 0 ? sizes : [1000, 5000, 20000];

const app = await serve(appPages);
const browser = await launch();

async function openProject(page, text, name) {
  await offerProjectFile(page, text);
  await page.keyboard.press("Control+o");
  await page.getByRole("button", { name: "Open local project" }).click();
  await page.waitForFunction((title) => document.querySelector('[aria-label="Project name"]')?.value === title, name, {
    timeout: 600000,
    polling: 100,
  });
  await settle(page);
}

console.log(`Saving big projects in the editor, headless Chromium, median of ${rounds} save${rounds === 1 ? "" : "s"}`);
console.log('"baseline" is JSON.stringify of the same project in the page and the write of its text to a file');
for (const count of counts) {
  const { text, nodes } = generateProject(count);
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, locale: "en-US" });
  await context.addInitScript(startLongTasks);
  const page = await context.newPage();
  await page.goto(`${app.url}/`);
  await page.locator(".editor").waitFor();
  await openProject(page, text, `Generated ${count}`);
  const results = [];
  for (let round = 0; round < rounds; round += 1) results.push(await saveSteps(page));
  const pick = (key) => median(results.map((result) => result[key]));
  const baseline = pick("stringifyWrite");
  console.log(`\n${nodes} nodes, ${(text.length / 1e6).toFixed(1)} MB        editor   baseline   ratio`);
  console.log(`${"JSON.stringify alone (ms)".padEnd(28)}${pick("stringify").toFixed(0).padStart(8)}`);
  for (const [key, label] of [
    ["save", "Ctrl+S save (ms)"],
    ["saveAs", "save as (ms)"],
  ]) {
    console.log(`${label.padEnd(28)}${pick(key).toFixed(0).padStart(8)} ${baseline.toFixed(0).padStart(10)}${(pick(key) / baseline).toFixed(2).padStart(8)}`);
    console.log(`${"  longest task (ms)".padEnd(28)}${pick(`${key}Longest`).toFixed(0).padStart(8)}`);
  }
  if (profile) {
    const session = await context.newCDPSession(page);
    await session.send("Profiler.enable");
    await session.send("Profiler.setSamplingInterval", { interval: 200 });
    await session.send("Profiler.start");
    await saveSteps(page);
    const { profile: data } = await session.send("Profiler.stop");
    const { own, total } = heaviest(data);
    console.log("  the page's heaviest functions during one more save and save as, ms of their own:");
    for (const [name, ms] of own) console.log(`  ${ms.toFixed(0).padStart(8)}  ${name}`);
    console.log("  and ms with what they called:");
    for (const [name, ms] of total) console.log(`  ${ms.toFixed(0).padStart(8)}  ${name}`);
  }
  await context.close();
}

await browser.close();
await app.close();
