// An image node's picture set in the real desktop window as a person sets
// it, through the inspector's "Choose local image" and GTK's dialog. Which
// node the inspector shows is read from its heading, compared with the same
// page drawn in Chromium (screen-reference.mjs).
import { sleep } from "./lib.mjs";
import { confirmDialog, dialogKeys, dialogWindow } from "./native-dialog.mjs";
import { centre, grown } from "./screen-reference.mjs";

export const IMAGE_DIALOG = "Choose image path";

/**
 * On the reference page, which holds a new project: an image node added from
 * the library, then a "Data Source" node. Keeps the inspector's heading for
 * each as the look "inspected" ("Image", "Data Source") and answers where the
 * image node's inspector has its "Choose local image" button and its path
 * field.
 */
export async function measureImageInspector(reference) {
  const { page } = reference;
  const heading = page.locator(".inspected-node");
  const image = reference.places.library.Image;
  await page.mouse.dblclick(image.x, image.y);
  await heading.getByText("Image node").waitFor();
  const places = {
    chooseButton: centre(await page.getByRole("button", { name: "Choose local image" }).boundingBox()),
    pathField: centre(await page.getByRole("textbox", { name: "Image path" }).boundingBox()),
  };
  await reference.keep("inspected", "Image", grown(await heading.boundingBox(), 2));
  const source = reference.places.library["Data Source"];
  await page.mouse.dblclick(source.x, source.y);
  await heading.getByText("Data Source").waitFor();
  await reference.keep("inspected", "Data Source");
  return places;
}

/** Adds an image node from the library; it is selected and its inspector shows. */
export async function addImageNode(desktop) {
  await desktop.doubleClickChanging(desktop.reference.places.library.Image, desktop.reference.places.canvas, "the image node");
  await desktop.shows("inspected", "Image");
}

/** "Choose local image", then the picture's path given to GTK's dialog; returns once the dialog has closed. */
export async function choosePicture(desktop, places, path) {
  await desktop.click(places.chooseButton);
  await dialogWindow(IMAGE_DIALOG);
  await sleep(300);
  await dialogKeys(IMAGE_DIALOG, "ctrl+l", { type: path });
  await confirmDialog(IMAGE_DIALOG);
}
