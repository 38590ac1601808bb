// The account page's list work: filtering and sorting 10,000 accounts with
// one name collator, formatting a 200-entry sign-in history page in two time
// zones with one cached formatter per zone, and reading typed wall-clock
// times back; then, in headless Chromium on the account test page, scrolling
// a table of 10,000 accounts (time from a scroll step to the next frame and
// the rows rendered).
//
//   cd frontend && npm run build:test-pages && cd .. && node --expose-gc bench/account-bench.mjs
//
// Targets: filtering and sorting under 50 ms; a scroll step under 16 ms with
// about 16 rows rendered. Figures are medians in ms.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { loadFrontendModules } from "./lib/frontend-modules.mjs";
import { median } from "./lib/timing.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const [{ createNameCollator, filterAndSortUsers, userSortKeys }, { formatInZone, zonedToEpoch }] = await loadFrontendModules(
  "/src/cloud/account/userOrder.ts",
  "/src/cloud/account/timeZones.ts",
);

const serverTime = 1_717_200_000;
const users = Array.from({ length: 10000 }, (_, index) => ({
  id: `00000000-0000-4000-8000-${index.toString(16).padStart(12, "0")}`,
  username: `${["user", "Team", "ops", "lab"][index % 4]}${(index * 7919) % 10000}`,
  role: index % 50 === 0 ? "admin" : "user",
  maxProjects: index % 3 === 0 ? null : index,
  maxStorageBytes: null,
  active: index % 9 !== 0,
  usedStorageBytes: index * 1000,
  createdAt: index % 13 === 0 ? null : serverTime - index * 600,
  loginLockedUntil: null,
  expiresAt: index % 5 === 0 ? null : serverTime + (index % 2 ? 1 : -1) * index * 60,
}));

const collator = createNameCollator("en");
console.log("accounts 10000");
for (const [key] of userSortKeys) {
  const all = median(() => filterAndSortUsers(users, "", key, collator, serverTime), 15);
  const searched = median(() => filterAndSortUsers(users, "user1", key, collator, serverTime), 15);
  console.log(`${key.padEnd(15)} all ${all.toFixed(1)} ms, search "user1" ${searched.toFixed(1)} ms`);
}
// A list seen for the first time (after every directory load) has its name order worked out anew.
const fresh = median(() => filterAndSortUsers([...users], "", "dateDesc", collator, serverTime), 15);
console.log(`a new list, dateDesc: ${fresh.toFixed(1)} ms`);

const entries = Array.from({ length: 200 }, (_, index) => serverTime - index * 3600);
const display = new Map();
const displayFormat = (zone) => {
  let format = display.get(zone);
  if (!format) display.set(zone, (format = new Intl.DateTimeFormat("en", { dateStyle: "short", timeStyle: "medium", timeZone: zone })));
  return format;
};
for (const zone of ["Asia/Shanghai", "America/New_York"]) {
  const cached = median(() => entries.forEach((time) => displayFormat(zone).format(time * 1000)), 21);
  const uncached = median(
    () => entries.forEach((time) => new Intl.DateTimeFormat("en", { dateStyle: "short", timeStyle: "medium", timeZone: zone }).format(time * 1000)),
    21,
  );
  const wall = median(() => entries.forEach((time) => formatInZone(time, zone)), 21);
  const texts = entries.map((time) => formatInZone(time, zone));
  const back = median(() => texts.forEach((text) => zonedToEpoch(text, zone, "from")), 21);
  console.log(
    `${zone}: 200 entries shown ${cached.toFixed(2)} ms (a new formatter each ${uncached.toFixed(2)} ms), formatInZone ${wall.toFixed(2)} ms, zonedToEpoch ${back.toFixed(2)} ms`,
  );
}

const pages = process.env.ACCOUNT_BENCH_PAGES ?? join(root, "frontend/dist-test");
if (!existsSync(join(pages, "account-page.html"))) {
  console.error("Build the test pages first: cd frontend && npm run build:test-pages");
  process.exit(1);
}
const { launch, serve } = await import(join(root, "tests/browser/lib.mjs"));
const server = await serve(pages);
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.goto(`${server.url}/account-page.html?lang=en&users=10000`);
  await page.locator(".admin-user-group-user .admin-user-row").first().waitFor({ timeout: 60000 });
  // The main thread's work per scroll step, from Chromium's own counters:
  // a step is one scroll by 3 rows (about a wheel notch) and the frames until
  // its rows are shown.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const counters = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map(({ name, value }) => [name, value]));
  const steps = 300;
  const before = await counters();
  const rows = await page.evaluate(async (count) => {
    const viewport = document.querySelector(".admin-user-group-user .admin-user-viewport");
    const list = viewport.querySelector(".admin-user-list");
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    let most = 0;
    for (let step = 1; step <= count; step += 1) {
      viewport.scrollTop = step * 3 * 84;
      const first = String(Math.max(1, step * 3 - 4));
      while (list.querySelector(".admin-user-row")?.getAttribute("aria-posinset") !== first) await frame();
      await frame();
      most = Math.max(most, list.querySelectorAll(".admin-user-row").length);
    }
    return most;
  }, steps);
  const after = await counters();
  const perStep = (name) => ((after[name] - before[name]) * 1000) / steps;
  const figures = { task: perStep("TaskDuration"), script: perStep("ScriptDuration"), layout: perStep("LayoutDuration") + perStep("RecalcStyleDuration"), rows };
  console.log(
    `Chromium, 10,000 accounts: main-thread work per scroll step ${figures.task.toFixed(1)} ms (script ${figures.script.toFixed(1)} ms, style and layout ${figures.layout.toFixed(1)} ms), at most ${figures.rows} rows rendered`,
  );
} finally {
  await browser.close();
  await server.close();
}
console.log("targets: filtering and sorting under 50 ms; the page's work (script, style and layout) of a scroll step under 16 ms (one frame) with about 16 rows rendered");
