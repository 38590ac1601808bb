// The File System Access pickers of Chromium, used as a person would: a
// visible Chromium on its own virtual display, the GTK file dialogs and the
// browser's permission prompt driven with xdotool, real files on disk.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { promisify } from "node:util";

import { ARTIFACTS, TEST_PAGES, browserSuite, screenshot } from "./lib.mjs";

const run = promisify(execFile);

let display;
let xvfb;
const folder = mkdtempSync(join(tmpdir(), "project-pickers-"));

/** Starts a virtual display of its own and answers its name (":N"). */
function startDisplay() {
  return new Promise((resolve, reject) => {
    const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1440x900x24", "-nolisten", "tcp"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    let text = "";
    child.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve({ child, name: ":" + text.trim() });
    });
    child.on("error", reject);
    child.on("exit", (code) => reject(new Error("Xvfb ended with " + code)));
  });
}

const xdotool = async (...args) => (await run("xdotool", args, { env: { ...process.env, DISPLAY: display } })).stdout.trim();

/** Waits for a visible window whose title matches and gives it the keyboard. */
async function focusWindow(title) {
  const id = (await xdotool("search", "--sync", "--onlyvisible", "--name", title)).split("\n")[0];
  await xdotool("windowfocus", "--sync", id);
  return id;
}

// The titles Chromium gives its GTK file dialogs.
const openDialogTitle = "Select a file";
const saveDialogTitle = "site can see edits";

/** The whole virtual screen, native dialogs included, into artifacts/. */
async function screenCapture(name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  await run("/usr/bin/import", ["-window", "root", join(ARTIFACTS, `${name}.png`)], { env: { ...process.env, DISPLAY: display } });
}

const pause = (ms) => new Promise((wait) => setTimeout(wait, ms));

/** Answers the open dialog: the file's whole path typed into the location field, then Open. */
async function chooseInOpenDialog(path) {
  await focusWindow(openDialogTitle);
  await pause(300);
  await xdotool("key", "ctrl+l");
  await xdotool("type", "--delay", "10", path);
  await pause(300);
  await xdotool("key", "alt+o");
}

/**
 * Answers the save dialog: the folder typed in front of the proposed name,
 * then Save clicked until the dialog is gone (the first click may only close
 * the name field's completion list).
 */
async function saveInFolder(folderPath) {
  const id = await focusWindow(saveDialogTitle);
  await pause(300);
  await xdotool("key", "Home");
  await xdotool("type", "--delay", "10", folderPath + "/");
  await pause(300);
  await screenCapture("project-files-save-picker-folder");
  const box = Object.fromEntries((await xdotool("getwindowgeometry", "--shell", id)).split("\n").map((line) => line.split("=")));
  // Save is the last button of the bottom row.
  await xdotool("mousemove", String(Number(box.X) + Number(box.WIDTH) - 50), String(Number(box.Y) + Number(box.HEIGHT) - 24));
  for (let attempt = 0; attempt < 3 && (await isShown(saveDialogTitle)); attempt += 1) {
    await xdotool("click", "1");
    await pause(500);
  }
}

async function isShown(title) {
  try {
    await xdotool("search", "--onlyvisible", "--name", title);
    return true;
  } catch {
    return false;
  }
}

/** Answers Chromium's prompt for write access: Tab from Cancel to "Save changes", or Escape. */
async function answerWritePrompt(allow) {
  await focusWindow("Project files test page");
  await pause(500);
  if (allow) await xdotool("key", "Tab", "Return");
  else await xdotool("key", "Escape");
}

// The browser is visible, on a display of its own started with it.
const suite = browserSuite(TEST_PAGES, {
  needs: "project-files.html",
  browser: async () => {
    const started = await startDisplay();
    xvfb = started.child;
    display = started.name;
    return {
      headless: false,
      env: { ...process.env, DISPLAY: display },
      args: ["--window-position=0,0", "--window-size=1200,800"],
    };
  },
});

// After the browser has closed.
after(async () => {
  await suite.browser?.close();
  xvfb?.kill();
});

/** A small project file with a byte-order mark in front. */
function projectFile(name) {
  const node = (id, inputs, outputs) => ({ id, type: "task", position: { x: 0, y: 0 }, data: { title: id, glyph: "box", color: "#6edec4", collapsed: false, inputs, outputs } });
  return "\uFEFF" + JSON.stringify({
    format: "vellicor",
    version: 1,
    name,
    nodes: [node("a", [], [{ id: "out", name: "out", type: "list" }]), node("b", [{ id: "in", name: "in", type: "list" }], [])],
    edges: [{ id: "w1", source: "a", sourceHandle: "out", target: "b", targetHandle: "in" }],
    templates: [],
  }, null, 2);
}

async function filesPage() {
  const context = await suite.browser.newContext({ viewport: null });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  await page.goto(`${suite.url}/project-files.html`);
  await page.locator("body[data-ready=true]").waitFor();
  return { page, context, problems };
}

const filesLog = (page) => page.evaluate(() => window.__files);
const projectText = (page) => page.evaluate(() => window.__filesPage.projectText());

test("opens through the open picker and saves back to the same file once write access is granted", async () => {
  const { page, context, problems } = await filesPage();
  const path = join(folder, "picked.vellicor");
  writeFileSync(path, projectFile("Picked"));

  await page.click("#open");
  await chooseInOpenDialog(path);
  await page.getByText("browser picked.vellicor").waitFor();
  assert.equal(await page.locator("#name").textContent(), "Picked");

  // Refusing write access fails the save with the browser's reason; the file stays as it was.
  await page.click("#edit");
  await page.click("#save");
  await answerWritePrompt(false);
  await page.locator("#notice[data-error=true]").waitFor();
  assert.equal(readFileSync(path, "utf8"), projectFile("Picked"));

  await page.click("#save");
  await focusWindow("Project files test page");
  await pause(500);
  await screenCapture("project-files-write-prompt");
  await answerWritePrompt(true);
  await page.getByText("Local project saved").waitFor();
  const written = readFileSync(path, "utf8");
  assert.equal(written, await projectText(page));
  assert.equal(JSON.parse(written).name, "Picked+");
  assert.ok(!written.endsWith("\n"));
  await screenshot(page, "project-files-picker-saved");

  // Access stays granted: the next save writes without asking.
  await page.click("#edit");
  await page.click("#save");
  await page.waitForFunction(() => window.__files.notices.filter((notice) => notice.message === "Local project saved").length === 2);
  assert.equal(JSON.parse(readFileSync(path, "utf8")).name, "Picked++");

  const log = await filesLog(page);
  assert.deepEqual(log.telemetry.map((entry) => entry.slice(0, 3)), [
    ["operation", "local.open", "success"],
    ["error", "project", "LOCAL_FILE_ERROR"],
    ["operation", "local.save", "failure"],
    ["operation", "local.save", "success"],
    ["operation", "local.save", "success"],
  ]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("saves as through the save picker under the proposed name, and a cancelled picker changes nothing", async () => {
  const { page, context, problems } = await filesPage();
  const path = join(folder, "Data processing example.vellicor");

  await page.click("#save-as");
  await focusWindow(saveDialogTitle);
  await pause(300);
  await screenCapture("project-files-save-picker");
  await xdotool("key", "Escape");
  await page.waitForFunction(() => window.__files.results.length === 1);
  assert.deepEqual((await filesLog(page)).results, [{ saveAs: null }]);
  assert.equal(await page.locator("#target").textContent(), "none");

  await page.click("#save-as");
  await saveInFolder(folder);
  await page.getByText("browser Data processing example.vellicor").waitFor();
  await page.getByText("Saved as a new local project").waitFor();
  assert.equal(readFileSync(path, "utf8"), await projectText(page));

  await page.click("#edit");
  await page.click("#save");
  await page.getByText("Local project saved").waitFor();
  assert.equal(readFileSync(path, "utf8"), await projectText(page));

  const log = await filesLog(page);
  assert.deepEqual(log.telemetry.map((entry) => entry.slice(0, 3)), [
    ["operation", "local.save_as", "cancelled"],
    ["operation", "local.save_as", "success"],
    ["operation", "local.save", "success"],
  ]);
  assert.deepEqual(problems, []);
  await context.close();
});
