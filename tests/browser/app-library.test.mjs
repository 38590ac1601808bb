// The node library in the application in browser mode, in Chromium: presets
// created in the panel, saved into the library folder and moved there, the
// library read again after a change on disk, entries dragged from the panel
// onto the canvas; with the origin-private folder and with a folder that an
// earlier session kept.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite } from "./lib.mjs";
import { APP_PAGE, canvasReady, frames, node, openApp, storedDraft } from "./app-lib.mjs";

const suite = browserSuite(APP_PAGE);

const library = (page) => page.locator(".library");
const entry = (page, title) => library(page).getByRole("button", { name: `Node template: ${title}`, exact: true });
const section = (page, path) => page.locator(`section[data-library-folder="${path}"]`);
const unsaved = (page, title) => entry(page, title).locator(".library-unsaved-mark").count();
const notice = (page) => page.locator(".toast").textContent();
const nodeIds = (page) => page.$$eval(".react-flow__node", (nodes) => nodes.map((item) => item.dataset.id));

/** The node files of a folder of the origin-private file system ("" for its root), by path. */
function readFolder(page, root) {
  return page.evaluate(async (root) => {
    let folder = await navigator.storage.getDirectory();
    for (const part of root.split("/").filter(Boolean)) folder = await folder.getDirectoryHandle(part);
    const files = {};
    const walk = async (handle, prefix) => {
      for await (const [name, child] of handle.entries()) {
        if (child.kind === "directory") await walk(child, prefix + name + "/");
        else if (name.endsWith(".json")) files[prefix + name] = await (await child.getFile()).text();
      }
    };
    await walk(folder, "");
    return files;
  }, root);
}

/** Writes a file into the origin-private file system, making its folders. */
function writeFile(page, path, text) {
  return page.evaluate(
    async ([path, text]) => {
      const parts = path.split("/");
      let folder = await navigator.storage.getDirectory();
      for (const part of parts.slice(0, -1)) folder = await folder.getDirectoryHandle(part, { create: true });
      const writable = await (await folder.getFileHandle(parts.at(-1), { create: true })).createWritable();
      await writable.write(text);
      await writable.close();
    },
    [path, text],
  );
}

const nodeFile = (id, title) =>
  JSON.stringify({ format: "vellicor-node", version: 1, id, title, kind: "io", color: "#eeb76b", opacity: 1, glyph: "math", inputs: [], outputs: [] }, null, 2) + "\n";

/** The preset of the stored draft with that title. */
async function presetTitled(page, title) {
  await page.waitForFunction((title) => JSON.parse(JSON.parse(localStorage.getItem("vellicor.workspace.v1") ?? '{"contents":"{}"}').contents).templates?.some((item) => item.title === title), title);
  return JSON.parse((await storedDraft(page)).contents).templates.find((item) => item.title === title);
}

async function createPreset(page, name, folder) {
  if (folder) {
    await section(page, folder).locator(".library-section-toggle").first().click({ button: "right" });
    await page.getByRole("menuitem", { name: "New node" }).click();
  } else {
    await library(page).getByRole("button", { name: "New node", exact: true }).click();
  }
  await page.getByRole("textbox", { name: "Preset name" }).fill(name);
  await page.keyboard.press("Enter");
  await entry(page, name).waitFor();
}

async function savePreset(page, title) {
  await entry(page, title).click({ button: "right" });
  await page.getByRole("menuitem", { name: "Save" }).click();
  await page.locator(".toast", { hasText: "Saved 1 presets to the node library" }).waitFor();
  await page.waitForFunction((title) => {
    const button = document.querySelector(`.template-item[aria-label="Node template: ${title}"]`);
    return button && !button.querySelector(".library-unsaved-mark");
  }, title);
}

test("the origin-private library: a preset is saved as its node file, moved with its folder, and takes changes on disk unless edited here", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);

  await createPreset(page, "P1");
  assert.equal(await notice(page), "Added to the project library");
  assert.equal(await unsaved(page, "P1"), 1);
  const p1 = await presetTitled(page, "P1");
  await savePreset(page, "P1");
  const saved = await readFolder(page, "node-library");
  assert.deepEqual(Object.keys(saved), [`${p1.id}.json`]);
  const text = saved[`${p1.id}.json`];
  // The node file: the preset without its group, indented by two blanks, with a final line feed.
  const { groupId: _none, ...definition } = p1;
  assert.deepEqual(JSON.parse(text), { format: "vellicor-node", version: 1, ...definition });
  assert.equal(text, JSON.stringify(JSON.parse(text), null, 2) + "\n");
  assert.equal(text, JSON.stringify(definition, null, 2) + "\n");

  // A new folder, the preset dragged into it and saved again: the file moves and keeps its name.
  await library(page).getByRole("button", { name: "New group", exact: true }).click();
  await page.getByRole("textbox", { name: "Library folder name" }).fill("A/B");
  await page.keyboard.press("Enter");
  await entry(page, "P1").dragTo(section(page, "A/B").locator(".library-section-toggle"));
  await section(page, "A/B").getByRole("button", { name: "Node template: P1" }).waitFor();
  assert.equal(await unsaved(page, "P1"), 1);
  await savePreset(page, "P1");
  assert.deepEqual(Object.keys(await readFolder(page, "node-library")), [`A/B/${p1.id}.json`]);

  // Q saved at the top, then moved to A in the project only.
  await createPreset(page, "Q");
  const q = await presetTitled(page, "Q");
  await savePreset(page, "Q");
  await entry(page, "Q").dragTo(section(page, "A").locator(".library-section-toggle").first());
  await section(page, "A").getByRole("button", { name: "Node template: Q" }).waitFor();
  assert.equal(await unsaved(page, "Q"), 1);

  // Both files change on disk; Refresh: the unedited P1 takes the change, Q keeps its edit and its mark.
  await writeFile(page, `node-library/A/B/${p1.id}.json`, nodeFile(p1.id, "P1 from disk"));
  await writeFile(page, `node-library/${q.id}.json`, nodeFile(q.id, "Q from disk"));
  await library(page).getByRole("button", { name: "Refresh node library" }).click();
  await entry(page, "P1 from disk").waitFor();
  assert.equal(await unsaved(page, "P1 from disk"), 0);
  assert.equal(await entry(page, "Q from disk").count(), 0);
  assert.equal(await section(page, "A").getByRole("button", { name: "Node template: Q", exact: true }).count(), 1);
  assert.equal(await unsaved(page, "Q"), 1);
  // The merge is one undo step.
  await page.getByRole("button", { name: "Undo", exact: true }).click();
  await entry(page, "P1").waitFor();
  assert.deepEqual(problems, []);
  await context.close();
});

test("entries dragged onto the canvas land centred on the drop point, several stacked in one undo step", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  await page.getByRole("button", { name: "New canvas" }).click();
  await canvasReady(page);
  const stage = await page.locator(".stage").boundingBox();
  const drop = { x: Math.round(stage.x + stage.width * 0.3), y: Math.round(stage.y + stage.height * 0.3) };

  await entry(page, "Numeric Operation").dragTo(page.locator(".stage"), { targetPosition: { x: drop.x - stage.x, y: drop.y - stage.y } });
  await frames(page);
  const [first] = await nodeIds(page);
  const box = await node(page, first).boundingBox();
  assert.ok(Math.abs(box.x + box.width / 2 - drop.x) <= 1 && Math.abs(box.y + box.height / 2 - drop.y) <= 1, JSON.stringify({ box, drop }));

  // Three picked entries at once: centred on the drop point's x, each the previous height plus 28 lower.
  await entry(page, "Numeric Operation").click();
  await entry(page, "Filter Records").click({ modifiers: ["Control"] });
  await entry(page, "Merge Data").click({ modifiers: ["Control"] });
  const second = { x: Math.round(stage.x + stage.width * 0.7), y: Math.round(stage.y + stage.height * 0.2) };
  await entry(page, "Merge Data").dragTo(page.locator(".stage"), { targetPosition: { x: second.x - stage.x, y: second.y - stage.y } });
  await frames(page);
  const added = (await nodeIds(page)).filter((id) => id !== first);
  assert.equal(added.length, 3);
  const boxes = await Promise.all(added.map((id) => node(page, id).boundingBox()));
  const zoom = await page.locator(".react-flow__viewport").evaluate((element) => new DOMMatrix(getComputedStyle(element).transform).a);
  let centreY = second.y;
  for (const item of boxes) {
    assert.ok(Math.abs(item.x + item.width / 2 - second.x) <= 1);
    assert.ok(Math.abs(item.y + item.height / 2 - centreY) <= 1, JSON.stringify({ item, centreY }));
    centreY += item.height + 28 * zoom;
  }
  await page.getByRole("button", { name: "Undo", exact: true }).click();
  await frames(page);
  assert.deepEqual(await nodeIds(page), [first]);

  // A drop on the panel itself adds nothing to the canvas.
  await entry(page, "Output").dragTo(library(page).locator(".library-tools"));
  assert.deepEqual(await nodeIds(page), [first]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a folder kept by an earlier session holds the library: its nodes join the sample project and a save lands there", async () => {
  let { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  // The earlier session: a folder handle kept in the page's database, with one node file.
  await writeFile(page, "picked/X/picked.json", nodeFile("picked", "Picked node"));
  await page.evaluate(async () => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("picked");
    await new Promise((done, fail) => {
      const opening = indexedDB.open("vellicor-node-library", 1);
      opening.onupgradeneeded = () => opening.result.createObjectStore("preferences");
      opening.onerror = () => fail(opening.error);
      opening.onsuccess = () => {
        const writing = opening.result.transaction("preferences", "readwrite");
        writing.objectStore("preferences").put(folder, "folder");
        writing.oncomplete = () => {
          opening.result.close();
          done();
        };
      };
    });
  });
  // No draft: the page starts with the sample project again, which takes in the library.
  await page.close();
  const later = await context.newPage();
  later.on("pageerror", (error) => problems.push(String(error)));
  await later.addInitScript(() => localStorage.removeItem("vellicor.workspace.v1"));
  await later.goto(suite.url + "/");
  page = later;
  await canvasReady(page);
  assert.equal(await page.locator(".project-state-text").textContent(), "Sample project");
  await section(page, "X").getByRole("button", { name: "Node template: Picked node" }).waitFor();
  assert.equal(await unsaved(page, "Picked node"), 0);
  await createPreset(page, "Kept here", "X");
  const kept = await presetTitled(page, "Kept here");
  await savePreset(page, "Kept here");
  assert.deepEqual(Object.keys(await readFolder(page, "picked")).sort(), ["X/picked.json", `X/${kept.id}.json`].sort());
  assert.deepEqual(await readFolder(page, "node-library").catch(() => ({})), {});
  assert.deepEqual(problems, []);
  await context.close();
});
