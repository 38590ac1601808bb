// Ctrl+S in the real desktop editor on generated projects of 1,000, 5,000
// and 20,000 nodes: the project is opened through the automation folder into
// a file, the keys are pressed in the window and the time runs until the
// file on disk is replaced. Next to it, measured in the same run in the test
// harness's web view for as many bytes: JSON.stringify of a project text and
// the command channel alone (a raw body that the host refuses once read).
// Neither of those touches the disk, which every save must: the disk's part
// (as many bytes written beside the file, synced, renamed over it, the folder
// synced) is timed between the saves in the same folder and printed as its
// own figure, with the ratio to all three beside the first ratio. So is the
// key press's own part: the time from starting xdotool until the harness's
// page gets the same keys' keydown of "s" (a process started, the key sent
// through the display and the toolkit into the web view), with the ratio to
// all four last. Last, save as: Ctrl+Shift+S, then the Return that picks a
// local file in the storage choice, timed until GTK's save dialog shows
// (then cancelled).
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/desktop-project-save.mjs [sizes…]
// (a size followed by "t", such as 20000t, has big tables: 44.8 MB at 20,000 nodes)
// Target: a save within 3x of JSON.stringify and a plain write of the same
// bytes ("goal"), within 3x of JSON.stringify and the channel, and the
// 20,000-node save taking no more than its share of bytes longer than the
// 5,000-node one; save as's dialog within 1 s of the choice.
import { rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { AutomationDriver, waitForAutomationReady } from "../tests/lib/automation-driver.mjs";
import { Editor, sandbox, sleep, steps, waitFor, waitForReady, xdotool } from "../tests/e2e/lib.mjs";
import { SAVE_DIALOG } from "../tests/e2e/files-steps.mjs";
import { dialogKeys, isDialogShown } from "../tests/e2e/native-dialog.mjs";
import { removeDiskWrite, timedDiskWrite } from "./lib/disk-write.mjs";
import { generateProject, projectSizes } from "./lib/generated-project.mjs";
import { waitForIdle } from "./lib/page-idle.mjs";

const RUNS = 3;
const sizes = projectSizes(process.argv.slice(2));
const median = (runs) => [...runs].sort((a, b) => a - b)[Math.floor(runs.length / 2)];

/**
 * The editor's Ctrl+S times (ms until the file is replaced) on the project
 * `text`, and after each save the disk's part of a save of as many bytes.
 */
async function editorSaves(text) {
  const box = sandbox("project-save-bench");
  const editor = Editor.start({ args: ["--automation", box.automation], home: box.home });
  try {
    await waitForAutomationReady(box.automation, { timeout: 60000 });
    const driver = new AutomationDriver(box.automation, { timeout: 600000, interval: 20 });
    const path = join(box.dir, "big.vellicor");
    writeFileSync(path, text);
    const opened = await driver.file({ op: "open", path, document: JSON.parse(text) });
    if (!opened.ok) throw new Error(JSON.stringify(opened).slice(0, 500));
    await waitForIdle(driver);
    const window = await editor.window();
    await xdotool("windowactivate", "--sync", window).catch(() => {});
    await xdotool("windowfocus", "--sync", window);
    const times = [];
    const disk = [];
    for (let run = 0; run < RUNS; run += 1) {
      const before = statSync(path).ino;
      const start = performance.now();
      await xdotool("key", "--window", window, "ctrl+s");
      for (;;) {
        try {
          if (statSync(path).ino !== before) break;
        } catch {
          // Between the rename's two names.
        }
        if (performance.now() - start > 600000) throw new Error("the save did not replace the file");
        await sleep(5);
      }
      times.push(performance.now() - start);
      await waitForIdle(driver);
      disk.push(timedDiskWrite(box.dir, statSync(path).size));
      removeDiskWrite(box.dir);
    }
    // Save as: Ctrl+Shift+S shows the storage choice; from the Return that
    // picks a local file until GTK's save dialog is on the screen.
    const saveAs = [];
    for (let run = 0; run < RUNS; run += 1) {
      // The closed dialog may have left the window without the keyboard.
      await xdotool("windowactivate", "--sync", window).catch(() => {});
      await xdotool("windowfocus", "--sync", window);
      await xdotool("key", "--window", window, "ctrl+shift+s");
      await waitForIdle(driver);
      const start = performance.now();
      await xdotool("key", "--window", window, "Return");
      await waitFor(() => isDialogShown(SAVE_DIALOG), { interval: 10, timeout: 600000, what: "the save dialog" });
      saveAs.push(performance.now() - start);
      await dialogKeys(SAVE_DIALOG, "Escape");
      await waitFor(async () => !(await isDialogShown(SAVE_DIALOG)), { what: "the save dialog to close" });
      await waitForIdle(driver);
    }
    return { times, disk, saveAs, bytes: statSync(path).size };
  } finally {
    await editor.close(60000).catch(() => editor.kill());
    rmSync(box.dir, { recursive: true, force: true });
  }
}

/** Ms from starting `xdotool key ctrl+s` until the harness's page gets the keydown of "s". */
async function timedKey(automation, window) {
  const [listening] = await steps(automation, [{ probe: "key-listen", key: "s" }]);
  if (!listening.ok) throw new Error(JSON.stringify(listening));
  const pressed = performance.timeOrigin + performance.now();
  await xdotool("key", "--window", window, "ctrl+s");
  const [arrival] = await steps(automation, [{ probe: "key-arrival" }]);
  if (!arrival.ok) throw new Error(JSON.stringify(arrival));
  return arrival.value - pressed;
}

/** JSON.stringify of a project text, the bare channel for `bytes` bytes and a key press, in the harness's web view. */
async function baselines(bytes) {
  const box = sandbox("project-save-baseline");
  const harness = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
  try {
    await waitForReady(box.automation);
    const window = await harness.window();
    await xdotool("windowactivate", "--sync", window).catch(() => {});
    await xdotool("windowfocus", "--sync", window);
    const stringify = [];
    const channel = [];
    const key = [];
    for (let run = 0; run < RUNS + 1; run += 1) {
      const [text, raw] = await steps(box.automation, [{ probe: "timed-stringify", bytes }, { probe: "timed-raw-body", bytes }], { timeout: 300000 });
      if (!text.ok || !raw.ok) throw new Error(JSON.stringify([text, raw]).slice(0, 500));
      const pressed = await timedKey(box.automation, window);
      if (run === 0) continue; // warm-up
      stringify.push(text.value.milliseconds);
      channel.push(raw.value.milliseconds);
      key.push(pressed);
    }
    return { stringify: median(stringify), channel: median(channel), key: median(key) };
  } finally {
    await harness.close();
    rmSync(box.dir, { recursive: true, force: true });
  }
}

console.log(`Ctrl+S in the desktop editor until the file is replaced, median of ${RUNS}; baseline: JSON.stringify and the bare channel for as many bytes`);
console.log('"disk" is writing as many bytes beside the file, syncing and renaming them over it, which the baseline leaves out; "+disk" the ratio with it');
console.log('"key" is the key press itself, from starting xdotool until a page in the web view gets the keydown; "+key" the ratio with disk and key');
console.log('"save as" is the Return that picks a local file in the storage choice until GTK\'s save dialog shows (target: within 1 s)');
console.log('"goal" is the save against JSON.stringify and the disk alone (target: at most 3)');
console.log("nodes     MB      save  stringify  channel   disk    key  ratio  +disk   +key   goal   save as");
for (const { count, tableRows } of sizes) {
  const { text, nodes } = generateProject(count, { tableRows });
  const { times, disk: diskTimes, saveAs, bytes } = await editorSaves(text);
  const floor = await baselines(bytes);
  const save = median(times);
  const disk = median(diskTimes);
  console.log(
    `${String(nodes).padStart(5)} ${(bytes / 1e6).toFixed(1).padStart(6)} ${save.toFixed(0).padStart(9)} ${floor.stringify.toFixed(0).padStart(10)} ${floor.channel.toFixed(0).padStart(8)} ${disk.toFixed(0).padStart(6)} ${floor.key.toFixed(0).padStart(6)} ${(save / (floor.stringify + floor.channel)).toFixed(2).padStart(6)} ${(save / (floor.stringify + floor.channel + disk)).toFixed(2).padStart(6)} ${(save / (floor.stringify + floor.channel + disk + floor.key)).toFixed(2).padStart(6)} ${(save / (floor.stringify + disk)).toFixed(2).padStart(6)} ${median(saveAs).toFixed(0).padStart(9)}`,
  );
}
