// The PNG export in the real desktop editor (build/vellicor in its window on
// a virtual display), driven as a person drives it: a small canvas of six
// cards spread so wide that the picture is the widest the limits allow
// (8192 × about 2048 pixels), or a generated canvas of N nodes, is opened, the
// export's dialog opened from the File menu, its Export button pressed with
// Return, the path typed into GTK's save dialog and confirmed. Figures:
// - dialog: from the Return on Export until GTK's save dialog shows;
// - wait: from the Return that confirms the save dialog until the PNG is on
//   disk (no temporary file left beside it);
// - picture: the page's drawing and encoding, from the press on Export until
//   it has the PNG;
// - after: from the later of the picture and GTK's answer (the host writes
//   the moment the dialog answered) until the PNG is on disk: the picture
//   through the channel, the host's checks and the write;
// - export: picture + after, the export's own time without the person's time
//   in GTK's dialog (GTK itself takes about half a second from the
//   confirming Return to its answer, shown as "GTK");
// - longest task: the page's longest task from the press on Export to the
//   end of the export.
// The editor runs with VELLICOR_OPEN_TIMES set, which writes the page's and
// the host's steps with their times (host/src/platform/gtk/open_times.hpp).
// Baseline, in the same run and the same desktop web view (the canvas test
// page in the canvas harness build, vellicor_canvas_harness): html2canvas-pro
// drawing the same canvas's own elements at the same size and encoding them,
// with its longest task; and the export's own steps in that page (drawing,
// encoding, building the save body, the body through the command channel).
// Targets: the export at most the baseline's time, no task over 200 ms, the
// save dialog within a moment of the press.
//
//   node bench/desktop-png-export.mjs [nodes…] [--rounds=N]
//
// With no sizes the small wide canvas alone; "500" the generated 500-node
// canvas (1,500 wires, 40 frames), as png-export-bench.mjs draws it; "0" the
// small one. Both are the canvas test page's, which the editor opens as a
// project written from them. Needs a build (bash scripts/build.sh); the display, openbox and
// xdotool are the desktop tests' (tests/e2e/display.mjs).
import { existsSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { AutomationDriver, waitForAutomationReady } from "../tests/lib/automation-driver.mjs";
import { pngSize, projectText } from "../tests/browser/media-fixtures.mjs";
import { drawnWindow, openExportDialog } from "../tests/e2e/editor-window.mjs";
import { Editor, openTimes, sandbox, steps, waitFor, waitForReady, xdotool } from "../tests/e2e/lib.mjs";
import { confirmDialog, dialogKeys, isDialogShown } from "../tests/e2e/native-dialog.mjs";
import { waitForIdle } from "./lib/page-idle.mjs";
import { sampleMemory } from "./lib/process-memory.mjs";

const args = process.argv.slice(2);
const rounds = Math.max(1, Number(args.find((arg) => arg.startsWith("--rounds="))?.slice(9)) || 3);
const canvases = args.some((arg) => /^\d+$/.test(arg)) ? args.filter((arg) => /^\d+$/.test(arg)).map(Number) : [0];
const SAVE_TITLE = "Export PNG";
const LONG = 600000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/**
 * The editor's exports of the canvas: per round the dialog's and the write's
 * times, the page's longest task, its steps and the page's process's peak
 * memory; and that process's peak before the first export.
 */
async function editorExports(text) {
  const box = sandbox("png-export-bench");
  const editor = Editor.start({ args: ["--automation", box.automation], home: box.home, env: { VELLICOR_OPEN_TIMES: "1" } });
  let step = "open";
  const stopSampling = sampleMemory(/WebKitWebProcess/, () => step);
  try {
    await waitForAutomationReady(box.automation, { timeout: 60000 });
    const driver = new AutomationDriver(box.automation, { timeout: LONG, interval: 20 });
    const path = join(box.dir, "plan.vellicor");
    writeFileSync(path, text);
    const opened = await driver.file({ op: "open", path, document: JSON.parse(text) });
    if (!opened.ok) throw new Error(JSON.stringify(opened).slice(0, 500));
    await waitForIdle(driver);
    const window = await drawnWindow(editor);
    const figures = [];
    for (let round = 0; round < rounds; round += 1) {
      // The copy is taken when the export's dialog opens.
      step = `export ${round}`;
      await openExportDialog(window);
      await waitForIdle(driver);
      const seen = editor.output.length;
      const pressed = performance.now();
      // The dialog's Export button has the focus.
      await xdotool("key", "--window", window, "Return");
      await waitFor(() => isDialogShown(SAVE_TITLE), { interval: 10, timeout: LONG, what: "the save dialog" });
      const dialog = performance.now() - pressed;
      const target = join(box.dir, `out${round}`);
      await dialogKeys(SAVE_TITLE, "ctrl+a", { type: target });
      const confirmed = await confirmDialog(SAVE_TITLE);
      await waitFor(() => existsSync(`${target}.png`) && readdirSync(box.dir).every((name) => !name.startsWith(".tmp")), { interval: 5, timeout: LONG, what: "the PNG" });
      const writtenAt = performance.timeOrigin + performance.now();
      const wait = performance.now() - confirmed;
      await waitFor(() => /png-export-longest-task/.test(editor.output.slice(seen)), { timeout: LONG, what: "the export's end" });
      const marks = openTimes(editor.output.slice(seen));
      const answered = marks["save-dialog-answered"];
      const drawn = marks["png-export-drawn"];
      const picture = drawn - marks["png-export-start"];
      const after = writtenAt - Math.max(drawn, answered);
      figures.push({
        size: pngSize(readFileSync(`${target}.png`)),
        bytes: statSync(`${target}.png`).size,
        dialog,
        wait,
        gtk: answered - (performance.timeOrigin + confirmed),
        picture,
        after,
        export: picture + after,
        longestTask: marks["png-export-longest-task"],
      });
      step = "between";
      await waitForIdle(driver);
    }
    const peaks = await stopSampling();
    figures.forEach((item, round) => (item.peakMiB = peaks[`export ${round}`] ?? 0));
    return { figures, openedMiB: peaks.open ?? 0 };
  } catch (error) {
    throw new Error(`${error.message}\n${editor.output.slice(-3000)}`);
  } finally {
    await stopSampling();
    await editor.close(60000).catch(() => editor.kill());
    rmSync(box.dir, { recursive: true, force: true });
  }
}

/** html2canvas-pro on the canvas's own elements, and the export's steps, in the canvas harness's web view. */
async function harnessFigures(count) {
  const box = sandbox("png-export-baseline");
  const harness = Editor.start({ binary: "vellicor_canvas_harness", args: ["--automation", box.automation], home: box.home });
  try {
    await waitForReady(box.automation);
    const [ready] = await steps(box.automation, [{ probe: "ready" }], { timeout: 60000 });
    if (!ready.ok) throw new Error(JSON.stringify(ready));
    const [canvas] = await steps(box.automation, [{ probe: "png-canvas", nodes: count }], { timeout: LONG });
    if (!canvas.ok) throw new Error(JSON.stringify(canvas).slice(0, 500));
    const baseline = [];
    const exports = [];
    // A first round of each warms the renderer up; then they take turns.
    for (let round = 0; round < rounds + 1; round += 1) {
      const [own, steps_] = await steps(box.automation, [{ probe: "png-baseline", nodes: count }, { probe: "png-export-steps", nodes: count }], { timeout: LONG });
      if (!own.ok || !steps_.ok) throw new Error(JSON.stringify([own, steps_]).slice(0, 500));
      if (round === 0) continue;
      baseline.push(own.value);
      exports.push(steps_.value);
    }
    return { baseline, exports, text: projectText(canvas.value.nodes, canvas.value.edges, "Plan") };
  } finally {
    await harness.close(60000).catch(() => harness.kill());
    rmSync(box.dir, { recursive: true, force: true });
  }
}

console.log(`PNG export in the desktop editor, median of ${rounds} rounds (ms)`);
console.log('"dialog": Return on Export until GTK\'s save dialog shows; "wait": the confirming Return until the PNG is on disk ("GTK": until GTK answers)');
console.log('"picture": the page drawing and encoding; "after": from the later of the picture and GTK\'s answer until the PNG is on disk; "export": the two');
console.log('"baseline": html2canvas-pro drawing the canvas\'s own elements and encoding them, in the same web view (canvas harness); ratio export / baseline (target ≤ 1.00)');
for (const count of canvases) {
  const { baseline, exports, text } = await harnessFigures(count);
  const { figures: editorRuns, openedMiB } = await editorExports(text);
  const pick = (list, key) => median(list.map((item) => item[key]));
  const { width, height } = baseline[0];
  const { size, bytes } = editorRuns[0];
  console.log(`\n${count ? `${count} nodes` : "small canvas"}: the editor's picture ${size.width} × ${size.height} pixels, PNG ${(bytes / 1048576).toFixed(1)} MiB; the harness's ${width} × ${height}, PNG ${(exports[0].bytes / 1048576).toFixed(1)} MiB`);
  const columns = ["dialog", "wait", "gtk", "picture", "after", "export", "longestTask"];
  console.log(`  editor: ${columns.map((name) => (name === "longestTask" ? "longest task" : name).padStart(name === "longestTask" ? 13 : 7)).join(" ")}`);
  console.log(`          ${columns.map((name) => pick(editorRuns, name).toFixed(0).padStart(name === "longestTask" ? 13 : 7)).join(" ")}`);
  console.log(`  rounds (export): ${editorRuns.map((item) => item.export.toFixed(0)).join(", ")}; (longest task): ${editorRuns.map((item) => item.longestTask.toFixed(0)).join(", ")}`);
  console.log(`  peak memory of the page's process: ${editorRuns.map((item) => item.peakMiB.toFixed(0)).join(", ")} MiB over the rounds (target < 1024); ${openedMiB.toFixed(0)} MiB with the canvas open before them`);
  console.log(`  baseline: ${pick(baseline, "time").toFixed(0)} ms, longest task ${pick(baseline, "longestTask").toFixed(0)} ms; ratio ${(pick(editorRuns, "export") / pick(baseline, "time")).toFixed(2)}`);
  console.log(
    `  the export's steps in the harness: prepare ${pick(exports, "prepare").toFixed(0)}, render ${pick(exports, "render").toFixed(0)}, encode ${pick(exports, "encode").toFixed(0)}, save body ${pick(exports, "body").toFixed(0)}, channel ${pick(exports, "channel").toFixed(0)}; all ${pick(exports, "total").toFixed(0)}, longest task ${pick(exports, "longestTask").toFixed(0)}`,
  );
}
