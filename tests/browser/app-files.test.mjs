// The file flows of the application in Chromium, in browser mode: New and
// the unsaved-changes question, opening through the file input where the
// browser has no picker and through a picker where it has one, the notices
// of an open that dropped wires or met differing presets, saving back to a
// picked file, Save as downloading a copy, and failures that change nothing.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { browserSuite, screenshot } from "./lib.mjs";
import { APP_PAGE, canvasReady, frames, openApp, openAppWithoutPickers, stateLabel } from "./app-lib.mjs";

const folder = mkdtempSync(join(tmpdir(), "app-files-"));

const suite = browserSuite(APP_PAGE);

const port = (id, name, type = "float") => ({ id, name, type });

function taskNode(id, x, inputs, outputs) {
  return {
    id,
    type: "task",
    position: { x, y: 0 },
    data: {
      format: "vellicor-node",
      version: 1,
      title: `Node ${id}`,
      kind: "io",
      color: "#6edec4",
      opacity: 1,
      glyph: "box",
      inputs,
      outputs,
      collapsed: false,
    },
  };
}

const wire = (id, source, target) => ({ id, source, target, sourceHandle: "out", targetHandle: "in", arrow: "forward" });

/** A project of three sources and one sink; `wires` of them go into the sink's one input. */
function projectText({ name = "Plan", wires = 1, templates = [] } = {}) {
  const nodes = [
    ...[0, 1, 2].map((index) => taskNode(`source-${index}`, index * 300, [], [port("out", "Out")])),
    taskNode("sink", 900, [port("in", "In")], []),
  ];
  const edges = Array.from({ length: wires }, (_, index) => wire(`w-${index}`, `source-${index}`, "sink"));
  const project = { nodes, edges, format: "vellicor", version: 1, name, templates, libraryGroups: [], customColors: ["#123456"], canvases: [] };
  return JSON.stringify(project, null, 2);
}

/** A preset with the id of a built-in node but other ports. */
const changedMath = {
  format: "vellicor-node",
  version: 1,
  id: "math",
  title: "Numeric Operation",
  kind: "io",
  glyph: "math",
  color: "#eeb76b",
  opacity: 1,
  inputs: [port("left", "Value A")],
  outputs: [port("result", "Result")],
};

const toast = (page) => page.locator(".toast").innerText();
const projectName = (page) => page.getByLabel("Project name").inputValue();
const fileMenu = (page) => page.getByRole("button", { name: "File menu" });

async function menuCommand(page, label) {
  await fileMenu(page).click();
  await page.getByRole("menuitem", { name: label }).first().click();
}

/** Opens a file through File, Open, Open local project and the page's file input. */
async function openThroughFileInput(page, path) {
  await page.keyboard.press("Control+o");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open local project" }).click();
  await (await chooser).setFiles(path);
}

/** The application in a browser without the file pickers. */
const openWithoutPickers = () => openAppWithoutPickers(suite.browser, suite.url + "/");

test("New asks before replacing unsaved work; Cancel and Escape keep it, Continue starts a clean project with the colours", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  await page.getByLabel("Project name").fill("Changed");
  assert.equal(await stateLabel(page), "Unsaved");
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("vellicor.workspace.v1") ?? "{}").dirty === true);
  const colours = JSON.parse(JSON.parse(await page.evaluate(() => localStorage.getItem("vellicor.workspace.v1"))).contents).customColors;

  await menuCommand(page, "New");
  const dialog = page.getByRole("dialog", { name: "Discard unsaved changes?" });
  await dialog.waitFor();
  assert.equal(await dialog.locator("p").innerText(), "Continuing will replace the current project.");
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Cancel");
  await screenshot(page, "app-files-discard-question");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  assert.equal(await dialog.count(), 0);
  assert.equal(await projectName(page), "Changed");

  await menuCommand(page, "New");
  await dialog.waitFor();
  await page.keyboard.press("Escape");
  assert.equal(await dialog.count(), 0);
  assert.equal(await projectName(page), "Changed");

  // A colour of the old project's palette goes with it into the new one.
  await page.evaluate(() => localStorage.removeItem("vellicor.workspace.v1"));
  await menuCommand(page, "New");
  await dialog.getByRole("button", { name: "Continue" }).click();
  await frames(page);
  assert.equal(await stateLabel(page), "New project");
  assert.equal(await projectName(page), "Untitled project");
  assert.equal(await page.locator(".react-flow__node").count(), 0);
  assert.equal(await page.locator(".toast").count(), 0);
  await page.waitForFunction(() => localStorage.getItem("vellicor.workspace.v1") !== null);
  const draft = JSON.parse(await page.evaluate(() => localStorage.getItem("vellicor.workspace.v1")));
  assert.equal(draft.dirty, false);
  assert.deepEqual(JSON.parse(draft.contents).customColors, colours);

  // A clean document is replaced without asking.
  await menuCommand(page, "New");
  assert.equal(await dialog.count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("on the desktop without a project, an unsaved draft counts as unsaved work: New, Open and a recent project ask first", async () => {
  const draftText = JSON.stringify({ dirty: true, contents: JSON.stringify(JSON.parse(projectText({ name: "Draft plan" }))) });
  const recentPath = "/projects/Plan.vellicor";
  const storage = {
    "vellicor.workspace.v1": draftText,
    "vellicor.recent-projects.v1": JSON.stringify([{ kind: "local", target: recentPath, name: "Plan", openedAt: 1 }]),
  };
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/", { storage });
  await context.addInitScript(
    ({ path, contents }) => {
      window.__VELLICOR_DESKTOP__ = true;
      window.__hostCalls = [];
      window.__VELLICOR_HOST__ = {
        windowLabel: "main",
        invoke: async (command, args) => {
          if (command.startsWith("open_")) window.__hostCalls.push(command);
          if (command === "open_recent_project" && args.path === path) return { path, contents };
          return null;
        },
      };
    },
    { path: recentPath, contents: projectText({ name: "Plan" }) },
  );
  await page.reload();
  await page.getByRole("region", { name: "No project open" }).waitFor();
  // What the draft holds now (the browser-mode start above stored its viewport too).
  const kept = await page.evaluate(() => localStorage.getItem("vellicor.workspace.v1"));
  assert.equal(JSON.parse(kept).dirty, true);
  assert.equal(JSON.parse(JSON.parse(kept).contents).name, "Draft plan");
  const dialog = page.getByRole("dialog", { name: "Discard unsaved changes?" });
  const hostCalls = () => page.evaluate(() => window.__hostCalls.splice(0));
  const storedText = () => page.evaluate(() => localStorage.getItem("vellicor.workspace.v1"));
  const openRecent = async (label) => {
    await fileMenu(page).click();
    await page.getByRole("menuitem", { name: "Recent projects" }).click();
    await page.getByRole("menuitem", { name: label }).click();
  };
  const stillNoProject = async (what) => {
    assert.equal(await dialog.count(), 0, what);
    assert.equal(await page.getByRole("region", { name: "No project open" }).count(), 1, what);
    assert.equal(await storedText(), kept, `${what}: the draft is kept`);
  };

  // Each way of replacing it asks; Cancel, Escape and a cancelled dialog keep the draft.
  await openRecent(/^Plan/);
  await dialog.waitFor();
  assert.deepEqual(await hostCalls(), [], "nothing is opened before the answer");
  await screenshot(page, "app-files-draft-discard-question");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await stillNoProject("Cancel");
  await menuCommand(page, "New");
  await dialog.waitFor();
  await page.keyboard.press("Escape");
  await stillNoProject("Escape");
  await page.keyboard.press("Control+o");
  await page.getByRole("button", { name: "Open local project" }).click();
  await dialog.getByRole("button", { name: "Continue" }).click();
  await frames(page);
  assert.deepEqual(await hostCalls(), ["open_project"]);
  await stillNoProject("the open dialog cancelled");

  // The draft is still offered; recovering it asks nothing.
  await openRecent(/^Recover unsaved draft/);
  assert.equal(await dialog.count(), 0);
  assert.equal(await projectName(page), "Draft plan");
  assert.equal(await stateLabel(page), "Unsaved");
  await page.reload();
  await page.getByRole("region", { name: "No project open" }).waitFor();

  // Continue opens the project, and the draft now holds it.
  await openRecent(/^Plan/);
  await dialog.getByRole("button", { name: "Continue" }).click();
  await page.locator(".project-state-text").waitFor();
  assert.equal(await stateLabel(page), "Opened");
  assert.equal(await projectName(page), "Plan");
  assert.deepEqual(await hostCalls(), ["open_recent_project"]);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("vellicor.workspace.v1")).dirty === false);
  assert.equal(JSON.parse(JSON.parse(await storedText()).contents).name, "Plan");

  // With the draft saved, nothing more is asked.
  await menuCommand(page, "New");
  assert.equal(await dialog.count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("without pickers: open through the file input, the dropped-wires notice, Save refused, Save as downloads a copy", async () => {
  const { page, context, problems } = await openWithoutPickers();
  const file = join(folder, "three-wires.vellicor");
  writeFileSync(file, projectText({ name: "Three wires", wires: 3 }));

  await openThroughFileInput(page, file);
  await page.locator(".toast").waitFor();
  assert.equal(
    await toast(page),
    "Project opened Kept the last connection for each input port and removed 2 extra connections.",
  );
  assert.equal(await projectName(page), "Three wires");
  assert.equal(await stateLabel(page), "Unsaved");
  assert.equal(await page.locator(".react-flow__edge").count(), 1);

  // The file came through the input: it cannot be written back. The notice
  // shows a frame before the open is over, and a key pressed while the page
  // is busy is not taken: the File menu is usable again once it is over.
  await page.locator('button[aria-label="File menu"]:not([disabled])').waitFor();
  await page.keyboard.press("Control+s");
  await page.locator(".toast-error").waitFor();
  assert.equal(await toast(page), "Use Save as to save a copy of “three-wires.vellicor” in this browser.");
  assert.equal(await stateLabel(page), "Unsaved");

  await page.keyboard.press("Control+Shift+s");
  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Save as local project" }).click();
  const saved = await download;
  assert.equal(saved.suggestedFilename(), "Three wires.vellicor");
  const text = readFileSync(await saved.path(), "utf8");
  assert.match(text, /^\{\n {2}"nodes": \[/);
  assert.ok(!text.endsWith("\n"));
  assert.equal(JSON.parse(text).edges.length, 1);
  await page.getByText("Project copy downloaded").waitFor();
  assert.equal(await stateLabel(page), "Downloaded");
  await screenshot(page, "app-files-downloaded");

  // The same file again: the input was cleared, so choosing it counts.
  await openThroughFileInput(page, file);
  await page.getByText("Project opened", { exact: false }).waitFor();
  assert.deepEqual(problems, []);
  await context.close();
});

test("a file that is no project is refused with its message, and the open document stays as it was", async () => {
  const { page, context, problems } = await openWithoutPickers();
  const before = await projectName(page);
  const nodes = await page.locator(".react-flow__node").count();
  const cases = [
    ["broken.vellicor", "{ not json", "The project file is not valid JSON."],
    ["other.vellicor", JSON.stringify({ format: "something-else" }), null],
  ];
  for (const [name, contents, message] of cases) {
    const file = join(folder, name);
    writeFileSync(file, contents);
    await openThroughFileInput(page, file);
    await page.locator(".toast-error").waitFor();
    if (message) assert.equal(await toast(page), message);
    assert.equal(await projectName(page), before);
    assert.equal(await page.locator(".react-flow__node").count(), nodes);
    await page.getByRole("button", { name: "Dismiss notification" }).click();
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("presets that differ from the library: cancel opens nothing, keep opens clean, replace says so and leaves it unsaved", async () => {
  const { page, context, problems } = await openWithoutPickers();
  const file = join(folder, "presets.vellicor");
  writeFileSync(file, projectText({ name: "With presets", templates: [changedMath] }));
  const prompt = page.getByRole("dialog", { name: "Preset conflicts" });

  await openThroughFileInput(page, file);
  await prompt.waitFor();
  await screenshot(page, "app-files-preset-conflicts");
  await prompt.getByRole("button", { name: "Cancel" }).click();
  assert.equal(await prompt.count(), 0);
  assert.notEqual(await projectName(page), "With presets");
  assert.equal(await page.locator(".toast").count(), 0);

  await openThroughFileInput(page, file);
  await prompt.getByRole("button", { name: "Keep project definitions" }).click();
  await page.getByText("Project opened").waitFor();
  assert.equal(await projectName(page), "With presets");
  assert.equal(await stateLabel(page), "Opened");

  await openThroughFileInput(page, file);
  await prompt.getByRole("button", { name: "Replace with library definitions" }).click();
  await page.getByText("Replaced presets with library definitions").waitFor();
  assert.equal(await stateLabel(page), "Unsaved");
  assert.deepEqual(problems, []);
  await context.close();
});

test("with pickers: open a picked file, save back into it, and save as into a new file", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  // The picker dialogs are answered with files of the page's private file
  // system; reading and writing go through the real handles.
  await page.evaluate(async (text) => {
    const root = await navigator.storage.getDirectory();
    const handle = await root.getFileHandle("picked.vellicor", { create: true });
    const writable = await handle.createWritable();
    await writable.write(text);
    await writable.close();
    window.showOpenFilePicker = async () => [handle];
    window.showSaveFilePicker = async () => root.getFileHandle("copy.vellicor", { create: true });
  }, projectText({ name: "Picked" }));
  const stored = (name) =>
    page.evaluate(async (name) => {
      const root = await navigator.storage.getDirectory();
      return (await (await root.getFileHandle(name)).getFile()).text();
    }, name);

  await page.keyboard.press("Control+o");
  await page.getByRole("button", { name: "Open local project" }).click();
  await page.getByText("Project opened").waitFor();
  assert.equal(await stateLabel(page), "Opened");

  await page.getByLabel("Project name").fill("Picked and renamed");
  assert.equal(await stateLabel(page), "Unsaved");
  await page.keyboard.press("Control+s");
  await page.getByText("Local project saved").waitFor();
  assert.equal(await stateLabel(page), "Saved");
  assert.equal(JSON.parse(await stored("picked.vellicor")).name, "Picked and renamed");

  await menuCommand(page, "Save as");
  await page.getByRole("button", { name: "Save as local project" }).click();
  await page.getByText("Saved as a new local project").waitFor();
  assert.equal(JSON.parse(await stored("copy.vellicor")).name, "Picked and renamed");

  // A cancelled save as changes nothing, not even the label.
  await page.getByLabel("Project name").fill("Again");
  await page.evaluate(() => {
    window.showSaveFilePicker = async () => {
      throw new DOMException("The user aborted a request.", "AbortError");
    };
  });
  await page.keyboard.press("Control+Shift+s");
  await page.getByRole("button", { name: "Save as local project" }).click();
  await frames(page);
  assert.equal(await stateLabel(page), "Unsaved");
  assert.equal(await page.locator(".toast").innerText(), "Saved as a new local project");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a new project has no save location: Save opens the storage choice instead of saving", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  await menuCommand(page, "New");
  await page.keyboard.press("Control+s");
  const choice = page.getByRole("dialog", { name: "Save as" });
  await choice.waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Save as local project");
  await page.keyboard.press("Escape");
  assert.equal(await choice.count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});
