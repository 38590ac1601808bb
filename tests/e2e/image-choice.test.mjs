// A local picture chosen for an image node through "Choose local image" in the
// real desktop editor, as a person would: the GTK dialog takes the picture's
// path, and the double-click on a library entry that comes right after, while
// the page is still reading the picture, adds its node, one node. The picture
// is larger than one of the parts the page reads it in, and shows in the
// node whole. What the window shows is read by comparing its regions with the
// same page drawn in Chromium (image-steps.mjs, screen-reference.mjs).
import assert from "node:assert/strict";
import { mkdirSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { AutomationDriver } from "../lib/automation-driver.mjs";
import { removeSandbox, sandbox, waitFor } from "./lib.mjs";
import { Desktop, WINDOW } from "./desktop.mjs";
import { addImageNode, choosePicture, measureImageInspector } from "./image-steps.mjs";
import { ScreenReference } from "./screen-reference.mjs";
import { colourPixels } from "./window-image.mjs";

const TOP = [230, 40, 140];
const BOTTOM = [40, 200, 90];

/** An uncompressed 24-bit BMP of `width` × `height`, its upper half TOP and its lower half BOTTOM: 4.5 MB at 1500 × 1000. */
function twoColourBitmap(width, height) {
  const row = width * 3; // a multiple of 4 for these widths: no padding
  const bytes = Buffer.alloc(54 + row * height);
  bytes.write("BM", 0, "latin1");
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22); // rows from the bottom up
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(24, 28);
  bytes.writeUInt32LE(row * height, 34);
  for (let y = 0; y < height; y++) {
    const [red, green, blue] = y < height / 2 ? BOTTOM : TOP;
    for (let x = 0; x < width; x++) bytes.set([blue, green, red], 54 + y * row + x * 3);
  }
  return bytes;
}

let reference;
let places;

before(async () => {
  reference = await ScreenReference.open(WINDOW);
  places = await measureImageInspector(reference);
});

after(async () => {
  await reference?.close();
});

test("the double-click right after a picture is chosen adds its node once, and the picture shows whole", async () => {
  const box = sandbox("image-choice");
  // The double-click time of the box's GTK: a second click that a busy machine
  // sends late still makes a double-click, so a lost one is the editor's.
  mkdirSync(join(box.home, ".config/gtk-3.0"), { recursive: true });
  writeFileSync(join(box.home, ".config/gtk-3.0/settings.ini"), "[Settings]\ngtk-double-click-time=2000\n");
  const picture = join(realpathSync(box.dir), "two colours.bmp");
  writeFileSync(picture, twoColourBitmap(1500, 1000));
  const desktop = await Desktop.start(box, { reference, prefix: "desktop-image-choice" });
  try {
    await desktop.openFileMenu();
    await desktop.key("Return");
    await addImageNode(desktop);
    await choosePicture(desktop, places, picture);
    // One double-click as soon as the dialog has closed, never sent again: a
    // double-click that the editor lost would add nothing.
    await desktop.click(reference.places.library["Data Source"], { count: 2 });
    await desktop.shows("inspected", "Data Source");
    await desktop.shoot("01-node-added");

    const driver = new AutomationDriver(box.automation);
    const { results } = await driver.actions({ op: "graph.inspect" });
    const nodes = results[0].value.nodes.map((node) => node.data.title).sort();
    assert.deepEqual(nodes, ["Data Source", "Image"], "the double-click added one node");
    const pictured = results[0].value.nodes.find((node) => node.data.title === "Image");
    assert.deepEqual(pictured.data.image, { mode: "link", path: picture });

    // Both nodes in view: the picture shows its two halves, the upper one above.
    await desktop.click(reference.places.fitButton);
    await desktop.pointerAway();
    const canvas = reference.places.canvas;
    const shown = await waitFor(
      async () => {
        const window = await desktop.grab();
        const top = colourPixels(window, canvas, TOP);
        const bottom = colourPixels(window, canvas, BOTTOM);
        return top.count > 1000 && bottom.count > 1000 && { top, bottom };
      },
      { what: "the picture's two halves in the node" },
    );
    assert.ok(shown.top.row < shown.bottom.row, "the upper half shows above the lower one");
    await desktop.shoot("02-picture-shown");
    await desktop.close();
  } catch (error) {
    await desktop.shoot("failure").catch(() => {});
    await desktop.editor.kill();
    throw error;
  } finally {
    removeSandbox(box);
  }
});
