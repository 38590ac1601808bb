// The first double-click on a library entry after a picture is set in an
// image node, in the real desktop editor's window: from the double-click
// until the inspector shows the node it added, as a person sees it. The
// picture is set as a person sets it, and the double-click comes half a
// second later (the pointer's way to the library; the second argument gives
// another pause in ms): "chosen" through "Choose local image" and GTK's
// dialog (from the moment the dialog has closed), "typed" into the
// inspector's path field and taken with Return (no dialog at all); next to
// "none", a new image node without a picture, and "cancelled", the dialog
// closed with Escape. Three pictures: the editor's icon (a 1.7 kB PNG), a
// 12-megapixel JPEG (3.3 MB) and a 12-megapixel PNG of 16-bit colours
// (59 MiB), made with ImageMagick. The ways take turns within each round;
// each starts from a new project (through the automation folder) with a new
// image node, once the window stands still. A double-click whose node has
// not shown after 20 s counts as lost. VELLICOR_BUILD_DIR runs the editor
// of another build folder (an earlier build, for a figure from before).
// Run: node bench/desktop-picture-click.mjs [rounds] [pause] (after a build; it makes its own virtual display)
// Target: a double-click after a picture was chosen or typed as quick as one
// after none (its median within the range of those), and none lost.
import { execFileSync } from "node:child_process";
import { copyFileSync } from "node:fs";
import { join } from "node:path";

import { AutomationDriver } from "../tests/lib/automation-driver.mjs";
import { ROOT, removeSandbox, sandbox, sleep, xdotool } from "../tests/e2e/lib.mjs";
import { Desktop, WINDOW } from "../tests/e2e/desktop.mjs";
import { standingStill } from "../tests/e2e/editor-window.mjs";
import { addImageNode, choosePicture, IMAGE_DIALOG, measureImageInspector } from "../tests/e2e/image-steps.mjs";
import { dialogKeys, dialogWindow, isDialogShown } from "../tests/e2e/native-dialog.mjs";
import { ScreenReference, waitForLook } from "../tests/e2e/screen-reference.mjs";

const ROUNDS = Number(process.argv[2] ?? 4);
const PAUSE = Number(process.argv[3] ?? 500);
const median = (runs) => [...runs].sort((a, b) => a - b)[Math.floor(runs.length / 2)];

const box = sandbox("picture-click-bench");
const pictures = [
  { name: "icon PNG, 1.7 kB", path: join(box.dir, "icon.png") },
  { name: "12 MP JPEG", path: join(box.dir, "photo.jpg") },
  { name: "12 MP PNG, 16-bit", path: join(box.dir, "large.png") },
];
copyFileSync(join(ROOT, "frontend/public/vellicor.png"), pictures[0].path);
execFileSync("convert", ["-seed", "1", "-size", "4000x3000", "plasma:fractal", pictures[2].path]);
execFileSync("convert", [pictures[2].path, "-depth", "8", "-quality", "90", pictures[1].path]);

const reference = await ScreenReference.open(WINDOW);
const places = await measureImageInspector(reference);
const desktop = await Desktop.start(box, { reference, prefix: "bench-picture-click" });

/** Sets the picture of the selected image node the way named; returns once that is done. */
async function setPicture(way, path) {
  if (way === "chosen") await choosePicture(desktop, places, path);
  else if (way === "typed") {
    await desktop.click(places.pathField);
    await desktop.type(path);
    // The field has drawn every letter before Return takes the path.
    await standingStill(desktop.window);
    await desktop.key("Return");
  } else if (way === "cancelled") {
    await desktop.click(places.chooseButton);
    await dialogWindow(IMAGE_DIALOG);
    await sleep(300);
    await dialogKeys(IMAGE_DIALOG, "Escape");
    while (await isDialogShown(IMAGE_DIALOG)) await sleep(20);
  }
}

/** Ms from the double-click on "Data Source" until the inspector shows its node, or null when it did not within 20 s. */
async function doubleClickTime() {
  const entry = reference.places.library["Data Source"];
  await xdotool("mousemove", "--window", desktop.window, String(entry.x), String(entry.y));
  const start = performance.now();
  await xdotool("click", "--repeat", "2", "--delay", "80", "1");
  try {
    await waitForLook(reference, () => desktop.grab(), "inspected", "Data Source");
    return performance.now() - start;
  } catch {
    return null;
  }
}

const figures = new Map();
const driver = new AutomationDriver(box.automation);
try {
  const groups = [...pictures.map((picture) => [picture, ["none", "chosen", "typed"]]), [pictures[0], ["cancelled"]]];
  for (let round = 0; round < ROUNDS; round++) {
    for (const [picture, ways] of groups) {
      // The ways of a round in turn, each round starting at the next one.
      for (let step = 0; step < ways.length; step++) {
        const way = ways[(round + step) % ways.length];
        await driver.actions({ op: "project.new", keepLibrary: false });
        await standingStill(desktop.window);
        await addImageNode(desktop);
        await standingStill(desktop.window);
        await setPicture(way, picture.path);
        await sleep(PAUSE);
        const time = await doubleClickTime();
        const key = way === "cancelled" || way === "none" ? `-\t${way}` : `${picture.name}\t${way}`;
        if (!figures.has(key)) figures.set(key, []);
        figures.get(key).push(time);
        await desktop.pointerAway();
      }
    }
  }
  await desktop.close();
} catch (error) {
  await desktop.editor.kill();
  throw error;
} finally {
  await reference.close();
  removeSandbox(box);
}

console.log(`pictures: ${pictures.map((picture) => picture.name).join(", ")}`);
console.log(`the first double-click, ${PAUSE} ms after the picture is set, until the inspector shows its node (ms):`);
for (const [key, times] of figures) {
  const [picture, way] = key.split("\t");
  const shown = times.filter((time) => time !== null);
  const lost = times.length - shown.length;
  const range = shown.length ? `median ${median(shown).toFixed(0).padStart(5)}, ${Math.min(...shown).toFixed(0)}–${Math.max(...shown).toFixed(0)}` : "";
  console.log(`  ${picture.padEnd(18)} ${way.padEnd(10)} ${range}${lost ? `, ${lost} of ${times.length} lost` : ""}  (${shown.map((time) => time.toFixed(0)).join(" ")})`);
}
