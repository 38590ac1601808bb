// Project files and drafts in a plain browser (Chromium, headless): the start
// document, the draft in localStorage across reloads, an unreadable draft set
// aside, a draft too big for storage, the file-input and download fallbacks,
// a picker refused or closed, and the PNG download.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { TEST_PAGES, browserSuite, openPage, screenshot } from "./lib.mjs";

const draftKey = "vellicor.workspace.v1";
const unreadableKey = "vellicor.workspace.v1.unreadable";

const folder = mkdtempSync(join(tmpdir(), "project-files-"));

/** A small project file: two connected nodes, a byte-order mark in front. */
function projectFile(name) {
  const node = (id, inputs, outputs) => ({ id, type: "task", position: { x: 0, y: 0 }, data: { title: id, glyph: "box", color: "#6edec4", collapsed: false, inputs, outputs } });
  const value = {
    format: "vellicor",
    version: 1,
    name,
    nodes: [node("a", [], [{ id: "out", name: "out", type: "list" }]), node("b", [{ id: "in", name: "in", type: "list" }], [])],
    edges: [{ id: "w1", source: "a", sourceHandle: "out", target: "b", targetHandle: "in" }],
    templates: [],
  };
  return "\uFEFF" + JSON.stringify(value, null, 2);
}

const suite = browserSuite(TEST_PAGES);

async function filesPage(options) {
  const opened = await openPage(suite.browser, `${suite.url}/project-files.html`, options);
  await opened.page.locator("body[data-ready=true]").waitFor();
  return opened;
}

const start = (page) => page.evaluate(() => window.__filesPage.start);
const filesLog = (page) => page.evaluate(() => window.__files);
const stored = (page, key) => page.evaluate((name) => localStorage.getItem(name), key);
const reload = async (page) => {
  await page.reload();
  await page.locator("body[data-ready=true]").waitFor();
};

test("starts with the sample project, writes the draft on each edit and brings it back after a reload", async () => {
  const { page, context, problems } = await filesPage();
  assert.deepEqual(await start(page), { source: "示例项目", dirty: false, removedInputEdges: undefined, name: "Data processing example" });
  await page.getByText("Sample project").waitFor();
  assert.equal(await stored(page, draftKey), null);

  await page.click("#edit");
  const draft = JSON.parse(await stored(page, draftKey));
  assert.deepEqual(Object.keys(draft), ["dirty", "contents"]);
  assert.equal(draft.dirty, true);
  assert.equal(JSON.parse(draft.contents).name, "Data processing example+");
  assert.doesNotMatch(draft.contents, /\n/);

  await reload(page);
  assert.deepEqual(await start(page), { source: "本地草稿", dirty: true, removedInputEdges: 0, name: "Data processing example+" });
  await page.getByText("Local draft").waitFor();
  await screenshot(page, "project-files-draft-restored");

  // The arrow style for new wires is kept as the plain word.
  await page.evaluate(() => window.__filesPage.writeWireArrowPreference("both"));
  await reload(page);
  assert.equal(await stored(page, "vellicor.wire-arrow"), "both");
  assert.equal(await page.evaluate(() => window.__filesPage.readWireArrowPreference()), "both");
  await page.evaluate(() => localStorage.setItem("vellicor.wire-arrow", "sideways"));
  assert.equal(await page.evaluate(() => window.__filesPage.readWireArrowPreference()), "forward");

  assert.deepEqual(problems, []);
  await context.close();
});

test("sets an unreadable draft aside once, tells the user, and then drafts go on as before", async () => {
  const { page, context } = await filesPage();
  const cases = [
    ["{broken", "The local draft could not be read. Its original text was kept separately. The local draft is not in a valid format."],
    [
      JSON.stringify({ dirty: true, contents: projectFile("Future").slice(1).replace('"version": 1', '"version": 2') }),
      "The local draft could not be read. Its original text was kept separately. Unsupported project file version (file / supported): 2 / 1",
    ],
  ];
  for (const [raw, message] of cases) {
    await page.evaluate(([key, text]) => localStorage.setItem(key, text), [draftKey, raw]);
    await reload(page);
    assert.equal((await start(page)).source, "示例项目");
    assert.equal(await stored(page, unreadableKey), raw);
    assert.deepEqual((await filesLog(page)).problems, [{ kind: "unreadable", message }]);
    assert.equal(await page.locator("#notice").textContent(), message);
  }
  await screenshot(page, "project-files-unreadable-draft");

  await page.click("#edit");
  assert.equal(JSON.parse(await stored(page, draftKey)).dirty, true);
  assert.equal(await stored(page, unreadableKey), cases[1][0]);
  await reload(page);
  assert.equal((await start(page)).source, "本地草稿");
  assert.deepEqual((await filesLog(page)).problems, []);
  await context.close();
});

test("a draft too big for browser storage removes the older draft and says so once", async () => {
  const { page, context } = await filesPage();
  await page.click("#edit");
  assert.notEqual(await stored(page, draftKey), null);
  const big = JSON.stringify({ ...JSON.parse(projectFile("x").slice(1)), name: "big " + "x".repeat(6_000_000) });
  const small = projectFile("Small").slice(1);
  await page.evaluate((text) => window.__filesPage.setProject(text), big);
  assert.equal(await stored(page, draftKey), null);
  await page.click("#edit");
  assert.deepEqual((await filesLog(page)).problems, [
    { kind: "write-failed", message: "The unsaved draft could not be kept in browser storage, and the older draft was removed." },
  ]);
  assert.equal(await page.locator("#notice").getAttribute("data-error"), "true");
  await page.evaluate((text) => window.__filesPage.setProject(text), small);
  assert.equal(JSON.parse(JSON.parse(await stored(page, draftKey)).contents).name, "Small");
  await reload(page);
  assert.equal((await start(page)).name, "Small");
  await context.close();
});

test("without pickers: opens through the file input, refuses to save back, saves as a download", async () => {
  const { page, context, problems } = await filesPage();
  await context.addInitScript(() => {
    delete window.showOpenFilePicker;
    delete window.showSaveFilePicker;
  });
  await reload(page);
  assert.deepEqual(await page.evaluate(() => [typeof window.showOpenFilePicker, typeof window.showSaveFilePicker]), ["undefined", "undefined"]);
  const path = join(folder, "demo.vellicor");
  writeFileSync(path, projectFile("Demo: one"));

  for (let round = 0; round < 2; round += 1) {
    // The same file twice: the input is reset after each choice.
    const chooser = page.waitForEvent("filechooser");
    await page.click("#open");
    await (await chooser).setFiles(path);
    // The status line reads the same after both rounds: wait for this round's
    // open to finish, since the page ignores a click while a file is read.
    await page.waitForFunction((count) => window.__files.results.filter((entry) => entry.opened).length === count, round + 1);
    await page.getByText("read-only demo.vellicor").waitFor();
  }
  assert.equal(await page.locator("#name").textContent(), "Demo: one");
  assert.equal(await page.locator("input.hidden-file").getAttribute("aria-label"), "Import project file");

  await page.click("#save");
  await page.getByText("Use Save as to save a copy of “demo.vellicor” in this browser.").waitFor();
  assert.equal(await page.locator("#notice").getAttribute("data-error"), "true");

  const download = page.waitForEvent("download");
  await page.click("#save-as");
  const file = await download;
  assert.equal(file.suggestedFilename(), "Demo_ one.vellicor");
  const saved = join(folder, "downloaded.vellicor");
  await file.saveAs(saved);
  assert.equal(readFileSync(saved, "utf8"), await page.evaluate(() => window.__filesPage.projectText()));
  assert.match(readFileSync(saved, "utf8"), /^\{\n {2}"nodes": \[\n/);
  await page.getByText("read-only Demo_ one.vellicor").waitFor();
  await page.getByText("Project copy downloaded").waitFor();
  await screenshot(page, "project-files-downloaded");

  const picture = page.waitForEvent("download");
  await page.click("#export-png");
  const png = await picture;
  assert.equal(png.suggestedFilename(), "Demo_ one.png");
  await png.saveAs(join(folder, "picture.png"));
  assert.deepEqual([...readFileSync(join(folder, "picture.png")).subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10]);

  const log = await filesLog(page);
  assert.deepEqual(log.results, [{ open: "file-input" }, { opened: "Demo: one", target: "read-only" }, { open: "file-input" }, { opened: "Demo: one", target: "read-only" }, { saveAs: "read-only" }, { png: true }]);
  assert.deepEqual(log.telemetry, [
    ["operation", "local.open", "success", "local", "number"],
    ["operation", "local.open", "success", "local", "number"],
    ["error", "project", "LOCAL_FILE_ERROR"],
    ["operation", "local.save", "failure", "local", "number"],
    ["operation", "local.save_as", "download_started", "local", "number"],
  ]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("with pickers: a picker refused without a user gesture falls back, one closed unchosen cancels", async () => {
  const { page, context } = await filesPage();
  // Called outside a user gesture, Chromium refuses the pickers with a SecurityError.
  const session = await context.newCDPSession(page);
  const withoutGesture = async (expression) => {
    const { result, exceptionDetails } = await session.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true, userGesture: false });
    assert.equal(exceptionDetails, undefined);
    return result.value;
  };
  // A fresh document that no script of the test has touched with a gesture.
  await page.reload({ waitUntil: "load" });
  while ((await withoutGesture("document.body.dataset.ready ?? ''")) !== "true") await new Promise((wait) => setTimeout(wait, 50));
  assert.equal(await withoutGesture("navigator.userActivation.isActive"), false);
  assert.equal(await withoutGesture("window.__filesPage.openLocalProject()"), "file-input");
  const download = page.waitForEvent("download");
  assert.equal(await withoutGesture("window.__filesPage.saveLocalProjectAs()"), "read-only");
  assert.equal((await download).suggestedFilename(), "Data processing example.vellicor");

  // Headless Chromium closes a picker at once, as a user who cancels; the
  // second waits for the first to have closed, as a user's would.
  await page.click("#open");
  await page.waitForFunction(() => window.__files.results.length === 1);
  await page.click("#save-as");
  await page.waitForFunction(() => window.__files.results.length === 2);
  const log = await filesLog(page);
  assert.deepEqual(log.results, [{ open: null }, { saveAs: null }]);
  assert.deepEqual(log.telemetry, [
    ["operation", "local.open", "success", "local", "number"],
    ["operation", "local.save_as", "download_started", "local", "number"],
    ["operation", "local.open", "cancelled", "local", "number"],
    ["operation", "local.save_as", "cancelled", "local", "number"],
  ]);
  assert.equal(await page.locator("#target").textContent(), "none");
  await context.close();
});
