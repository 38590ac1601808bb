// The real desktop editor (build/vellicor, its window 1440 × 900 on a virtual
// display) on generated projects of 1,000, 5,000 and 20,000 nodes, driven as
// a person drives it:
// - open: Ctrl+O, the local file, the path typed into GTK's open dialog; the
//   time runs from the Return that confirms the dialog until the window shows
//   the project's name in the header ("shown") and until the page answers a
//   status request through the automation folder at once ("idle"); the open's
//   own steps, as the editor writes them with VELLICOR_OPEN_TIMES set
//   (host/src/platform/gtk/open_times.hpp), split that time: GTK's dialog
//   until it answers the host with the path, the host reading and checking
//   the file, the reply through WebKit until the page has the text, and the
//   page's open steps; the dialog's part is GTK's own: a Return in its path
//   field shows its Open button pressed for 250 ms, checks that the typed
//   file exists and then shows the button pressed for 250 ms again before it
//   answers (a click on Open answers at once, a double click on a file after
//   one press), so the ratio is also given for the part after the dialog;
// - fit: a click on the canvas's fit button, until the middle of the canvas
//   changes ("changes") and until the page is idle;
// - the File menu clicked as soon as the fitted view starts to show, until
//   the window draws the menu.
// The window is read by comparing it with the same page drawn in Chromium
// (tests/e2e/screen-reference.mjs), every 50 ms or so: a grab of the window
// takes a few tens of ms, which bounds the figures' precision.
// Baselines from the same run: plain React Flow mounting 2,000 default nodes
// in the desktop web view's engine (MiniBrowser, bench/lib/webview-pages.mjs),
// and the File menu clicked in the same editor before the open.
//
//   node bench/desktop-project.mjs [sizes…] [--rounds=N]
// (a size followed by "t", such as 20000t, has big tables: 44.8 MB at 20,000 nodes)
//
// The editor and MiniBrowser each get a virtual display of their own (Xvfb,
// openbox, xdotool and ImageMagick's import as for the desktop tests); the
// baseline needs the test pages (cd frontend && npm run build:test-pages),
// the window's reference the built page (frontend/dist) and Chromium.
// "sign" can be early by a grab when the window is grabbed just as the
// dialog leaves it; "idle" is a status request answered within 0.4 s.
// Each editor runs with a fresh home, where Mesa would keep no shader cache
// from one round to the next: every editor and browser of the run shares one
// instead (bench/lib/shader-cache.mjs), warmed before the first measured
// round by a throwaway plain mount and a throwaway editor round on the first
// size, as a user's own cache is after the editor's first run.
// Targets: the 20,000-node open no longer than the plain mount of 2,000
// nodes; a fit under 0.5 s; the File menu after the fit as quick as before it.
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { AutomationDriver } from "../tests/lib/automation-driver.mjs";
import { Desktop, WINDOW } from "../tests/e2e/desktop.mjs";
import { OPEN_DIALOG, drawnDialog, typeIntoDialog } from "../tests/e2e/files-steps.mjs";
import { openTimes, sandbox, waitFor } from "../tests/e2e/lib.mjs";
import { confirmDialog } from "../tests/e2e/native-dialog.mjs";
import { ScreenReference, waitForLook } from "../tests/e2e/screen-reference.mjs";
import { changedPixels } from "../tests/e2e/window-image.mjs";
import { generateProject, projectSizes } from "./lib/generated-project.mjs";
import { waitForIdle } from "./lib/page-idle.mjs";
import { median } from "./lib/project-steps.mjs";
import { shaderCacheFiles, shaderCacheNote, sharedShaderCache } from "./lib/shader-cache.mjs";
import { startWebviewPages, webviewPagesMissing } from "./lib/webview-pages.mjs";

const args = process.argv.slice(2);
const rounds = Math.max(1, Number(args.find((arg) => arg.startsWith("--rounds="))?.slice(9)) || 3);
const sizes = projectSizes(args);
const LONG = 600000;
// The editors started here write the open's steps with their times.
process.env.VELLICOR_OPEN_TIMES = "1";

// The open's split: each figure from the Return, the step's name in the editor's output.
const OPEN_STEPS = [
  ["answered", "dialog-answered"],
  ["read", "reply-ready"],
  ["handed", "reply-handed"],
  ["answer", "project-reply-answer"],
  ["bytes", "project-reply-bytes"],
  ["text", "project-reply-text"],
  ["pageOpen", "open-canvas-end"],
];

/** The middle of the canvas, clear of the zoom controls, the minimap and the File menu. */
function canvasMiddle(canvas) {
  return { x: canvas.x + 200, y: canvas.y + 200, width: canvas.width - 600, height: canvas.height - 400 };
}

/**
 * Grabs the window again and again until every check has held on a grab;
 * returns, for each check, the time from `start` to the first grab it held on.
 */
async function watchWindow(desktop, start, checks) {
  const found = {};
  await waitFor(
    async () => {
      const picture = await desktop.grab();
      const at = performance.now() - start;
      for (const [key, check] of Object.entries(checks)) if (found[key] === undefined && check(picture)) found[key] = at;
      return Object.keys(checks).every((key) => found[key] !== undefined);
    },
    { timeout: LONG, interval: 10, what: `the window to show ${Object.keys(checks).join(", ")}` },
  );
  return found;
}

/** One round on one project: the editor started, the project opened, fitted and the File menu clicked. */
async function editorRound(reference, { text, name }) {
  const box = sandbox("desktop-project-bench");
  const path = join(box.dir, "big.vellicor");
  writeFileSync(path, text);
  const figures = {};
  let desktop;
  try {
    desktop = await Desktop.start(box, { reference, prefix: "desktop-project" });
    const driver = new AutomationDriver(box.automation, { timeout: LONG, interval: 10 });
    const watch = (from, checks) => watchWindow(desktop, from, checks);
    const shows = (look, expected) => waitForLook(reference, () => desktop.grab(), look, expected, { timeout: LONG });
    // Escape closes the menu drawn in `picture`; the menu's place then shows what is under it.
    const closeMenu = async (picture) => {
      await desktop.key("Escape");
      const region = reference.region("fileMenu");
      await waitFor(async () => changedPixels(picture, await desktop.grab(), region) > 500, { timeout: LONG, what: "the File menu to close" });
    };

    let start = performance.now();
    await desktop.click(reference.places.fileButton);
    let menu = await shows("fileMenu", "no project");
    figures.menuBefore = performance.now() - start;
    await closeMenu(menu);

    const middle = canvasMiddle(reference.places.canvas);
    await desktop.pointerAway();
    const stage = await desktop.grab();
    const below = { x: 0, y: 60, width: WINDOW.width, height: WINDOW.height - 60 };
    await desktop.openPageDialog("ctrl+o", "the storage choice");
    await desktop.key("Return");
    const dialog = await drawnDialog(OPEN_DIALOG);
    await typeIntoDialog(dialog, { key: "ctrl+l", changes: true }, { type: path, changes: true });
    // From the Return that closed the dialog: right after the typing, GTK can let a first one pass.
    start = await confirmDialog(OPEN_DIALOG);
    figures.openDialogGone = performance.now() - start;
    const seen = await watch(start, {
      // The opening notice or the project itself in place of the empty stage.
      openSign: (picture) => changedPixels(stage, picture, below) > 20,
      openShown: (picture) => reference.closest(picture, "name").label === name,
    });
    Object.assign(figures, seen);
    figures.openIdle = (await waitForIdle(driver)) - start;
    const times = openTimes(desktop.editor.output);
    const returned = performance.timeOrigin + start;
    for (const [key, step] of OPEN_STEPS) figures[`step_${key}`] = times[step] === undefined ? NaN : times[step] - returned;

    await desktop.pointerAway();
    const before = await desktop.grab();
    start = performance.now();
    await desktop.click(reference.places.fitButton);
    await waitFor(async () => changedPixels(before, await desktop.grab(), middle) > 150, { timeout: LONG, interval: 20, what: "the fitted view" });
    figures.fitChanges = performance.now() - start;
    const menuStart = performance.now();
    await desktop.click(reference.places.fileButton);
    menu = await shows("fileMenu", "project");
    figures.menuAfterFit = performance.now() - menuStart;
    await closeMenu(menu);
    figures.fitIdle = (await waitForIdle(driver)) - start;
    await desktop.close();
    return figures;
  } catch (error) {
    await desktop?.shoot("failure").catch(() => {});
    await desktop?.editor.kill();
    throw error;
  } finally {
    rmSync(box.dir, { recursive: true, force: true });
  }
}

const missing = webviewPagesMissing();
if (missing) {
  console.error(missing);
  process.exit(1);
}
const projects = sizes.map(({ key, count, tableRows }) => ({ key, count, ...generateProject(count, { tableRows }), name: `Generated ${count}` }));
sharedShaderCache();
const reference = await ScreenReference.open(WINDOW);
const pages = await startWebviewPages();
const results = new Map(projects.map(({ key }) => [key, []]));
const plainMounts = [];
try {
  await reference.keepNames(projects.map(({ name }) => name));
  await reference.keepWithoutProject("name");
  // The shader cache's warming, figures dropped.
  await pages.measure("bare", 2000, 0.5, { wires: 1500, frames: 40 });
  await editorRound(reference, projects[0]);
  for (let round = 0; round < rounds; round += 1) {
    plainMounts.push((await pages.measure("bare", 2000, 0.5, { wires: 1500, frames: 40 })).mount);
    for (const project of projects) results.get(project.key).push(await editorRound(reference, project));
  }
} finally {
  pages.close();
  await reference.close();
}

const plain = median(plainMounts);
const seconds = (value, width = 8) => (value / 1000).toFixed(2).padStart(width);
/** A project's median of one figure over its rounds. */
const figureOf = (project) => (key) => median(results.get(project.key).map((run) => (typeof key === "function" ? key(run) : run[key])));
console.log(`The desktop editor on generated projects, window ${WINDOW.width} × ${WINDOW.height}, median of ${rounds} round${rounds === 1 ? "" : "s"}, seconds`);
console.log(shaderCacheNote());
console.log(`Mesa's shader cache held ${shaderCacheFiles()} files at the end`);
console.log(`baseline: plain React Flow mounting 2,000 default nodes in MiniBrowser (${pages.painting}): ${seconds(plain, 0)} s (rounds: ${plainMounts.map((value) => seconds(value, 0)).join(", ")})`);
console.log("open: from the Return in GTK's open dialog until the dialog is gone, the window shows a sign of work (the opening notice) or the");
console.log("project, the header shows the project, and the page is idle; ratio: shown to the plain mount");
console.log("fit: click on the fit button until the canvas changes / until idle; menu: File menu click until drawn, right after the fit and before the open");
console.log("            ----------------- open ------------------   ---- fit -----   ---- menu ----");
console.log("nodes      dialog    sign   shown    idle   ratio   changes    idle   after   before");
for (const project of projects) {
  const figure = figureOf(project);
  const columns = ["openDialogGone", "openSign", "openShown", "openIdle"].map((key) => seconds(figure(key)));
  columns.push((figure("openShown") / plain).toFixed(2).padStart(8));
  columns.push(...["fitChanges", "fitIdle", "menuAfterFit", "menuBefore"].map((key) => seconds(figure(key), key === "fitChanges" ? 10 : 8)));
  console.log(`${String(project.nodes).padStart(5)}   ${columns.join("")}`);
}
console.log("");
console.log("where the open goes, seconds from the Return: GTK's dialog until it answers the host with the path (GTK's own: the");
console.log("Open button's pressed look, 250 ms, twice for a typed path); the host's");
console.log("read and check of the file; the reply handed to WebKit, its answer at the page, all its bytes there, its text");
console.log("decoded; the page's open steps done (its canvas drawn); in brackets: the part after the dialog, and its ratio to");
console.log("the plain mount");
console.log("nodes    dialog    read  handed  answer   bytes    text    page   shown  (after dialog  ratio)");
for (const project of projects) {
  const figure = figureOf(project);
  const columns = OPEN_STEPS.map(([key]) => seconds(figure(`step_${key}`)));
  const after = figure((run) => run.openShown - run.step_answered);
  console.log(`${String(project.nodes).padStart(5)} ${columns.join("")}${seconds(figure("openShown"))}  (${seconds(after, 12)}${(after / plain).toFixed(2).padStart(7)})`);
}
console.log("each round (open dialog/sign/shown/idle, fit changes/idle, menu after/before; split: the line above):");
for (const project of projects) {
  for (const run of results.get(project.key)) {
    const values = ["openDialogGone", "openSign", "openShown", "openIdle", "fitChanges", "fitIdle", "menuAfterFit", "menuBefore"].map((key) => seconds(run[key], 0));
    const steps = OPEN_STEPS.map(([key]) => seconds(run[`step_${key}`], 0));
    console.log(`${String(project.nodes).padStart(5)}   ${values.join(" ")}   split ${steps.join(" ")}`);
  }
}
