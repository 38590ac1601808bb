// Helpers of the root component's browser tests: the built application page
// (frontend/dist) in browser mode, with a chosen language and stored draft,
// and what a person sees of it: the project's state label, node places, the
// status bar and every visible text.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { offerProjectFile } from "../../bench/lib/project-steps.mjs";
import { recordProblems, ROOT } from "./lib.mjs";

const { telemetryServiceBase } = JSON.parse(readFileSync(join(ROOT, "config/service_origins.json"), "utf8"));

export const APP_PAGE = join(ROOT, "frontend/dist");
const BRAND_IMAGE = join(ROOT, "frontend/public/vellicor.png");

export { CJK, pageTexts } from "./shell-lib.mjs";

/** Opens the application; `storage` is put into localStorage before the page's scripts run. */
export async function openApp(browser, url, { viewport = { width: 1440, height: 900 }, storage = {}, touch = false } = {}) {
  const context = await browser.newContext({ viewport, locale: "en-US", hasTouch: touch, isMobile: touch });
  await context.route("**/vellicor.png", (route) => route.fulfill({ path: BRAND_IMAGE }));
  await fakeTelemetryEndpoint(context);
  await context.addInitScript((values) => {
    // Only before the first load: a reload keeps what the page stored.
    if (sessionStorage.getItem("test-seeded")) return;
    sessionStorage.setItem("test-seeded", "1");
    for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
  }, storage);
  const page = await context.newPage();
  const problems = recordProblems(page);
  await page.goto(url);
  await page.locator(".editor").waitFor();
  return { page, context, problems };
}

/** The application in a browser without the file pickers; `options` as for openApp. */
export async function openAppWithoutPickers(browser, url, options) {
  const opened = await openApp(browser, url, options);
  await opened.context.addInitScript(() => {
    delete window.showOpenFilePicker;
    delete window.showSaveFilePicker;
  });
  await opened.page.reload();
  await opened.page.locator(".editor").waitFor();
  await canvasReady(opened.page);
  return opened;
}

/**
 * Answers the page's telemetry uploads (an error is uploaded at once, even in
 * browser mode) by acknowledging every event, so that no request of a test
 * goes to the network.
 */
export async function fakeTelemetryEndpoint(context, received = []) {
  const cors = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "Accept, Content-Type", "Access-Control-Allow-Methods": "POST" };
  await context.route(`${telemetryServiceBase}/**`, (route) => {
    const request = route.request();
    if (request.method() === "OPTIONS") return route.fulfill({ status: 204, headers: cors });
    const events = JSON.parse(request.postData() ?? "{}").events ?? [];
    received.push(...events);
    return route.fulfill({
      status: 200,
      headers: { ...cors, "Content-Type": "application/json" },
      body: JSON.stringify({ accepted: events.map((event) => event.event_id) }),
    });
  });
  return received;
}

/** Waits until the canvas has drawn every node. */
export async function canvasReady(page) {
  await page.locator(".react-flow__viewport").waitFor();
  await page.waitForFunction(() => {
    const nodes = [...document.querySelectorAll(".react-flow__node")];
    return nodes.every((node) => node.style.visibility !== "hidden");
  });
  await frames(page);
}

/** Waits until the element stays in place over a few frames (a view animation has ended). */
export async function settled(page, locator) {
  let last = null;
  for (let still = 0; still < 3; ) {
    await frames(page);
    const box = JSON.stringify(await locator.boundingBox());
    still = box === last ? still + 1 : 0;
    last = box;
  }
}

/**
 * Opens a project text through File, Open (the page's open picker returns it
 * as a file) and waits until the header shows the project's name (the
 * "Project opened" notice may come and go while a big project is still being
 * drawn), then until the view has settled.
 */
export async function openProjectText(page, text, name) {
  await offerProjectFile(page, text);
  await page.keyboard.press("Control+o");
  await page.getByRole("button", { name: "Open local project" }).click();
  const nameField = page.getByLabel("Project name");
  const deadline = Date.now() + 120000;
  while ((await nameField.inputValue().catch(() => "")) !== name) {
    assert.ok(Date.now() < deadline, "the project opened within two minutes");
    await new Promise((later) => setTimeout(later, 200));
  }
  await viewSettled(page);
}

/** The canvas view's place and zoom, from the viewport's transform. */
export async function flowView(page) {
  const transform = await page.locator(".react-flow__viewport").evaluate((element) => element.style.transform);
  const [, x, y, zoom] = /translate\(([-\d.e]+)px, ?([-\d.e]+)px\) scale\(([-\d.e]+)\)/.exec(transform).map(Number);
  return { x, y, zoom };
}

/** Waits until the canvas view has stayed in place for three frames in a row. */
export async function viewSettled(page) {
  let last = null;
  for (let still = 0; still < 3; ) {
    await frames(page);
    const now = JSON.stringify(await flowView(page));
    still = now === last ? still + 1 : 0;
    last = now;
  }
}

/**
 * Records the canvas on each animation frame from now on, up to `limit`
 * frames: its zoom, whether the cards are drawn as shapes, the wires React
 * Flow holds and, with `cards`, the task cards shown as cards (a style
 * lookup of every card each frame). Read with `recordedFrames`.
 */
export const recordFrames = (page, limit, { cards: countCards = false } = {}) =>
  page.evaluate(([limit, countCards]) => {
    window.recordedFrames = [];
    const record = () => {
      const transform = document.querySelector(".react-flow__viewport").style.transform;
      const zoom = Number(/scale\(([-\d.e]+)\)/.exec(transform)[1]);
      const shapes = document.querySelector(".react-flow").classList.contains("far-shapes");
      const wires = document.querySelectorAll(".react-flow__edge").length;
      const cards = !countCards ? undefined : [...document.querySelectorAll(".react-flow__node-task")].filter((card) => getComputedStyle(card).visibility === "visible" && card.getBoundingClientRect().width > 0).length;
      window.recordedFrames.push({ zoom, shapes, wires, cards });
      if (window.recordedFrames.length < limit) requestAnimationFrame(record);
    };
    requestAnimationFrame(record);
  }, [limit, countCards]);

export const recordedFrames = (page) => page.evaluate(() => window.recordedFrames);

/** The events in the page's telemetry database, in key order. */
export const queuedTelemetry = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open("vellicor.telemetry.v1");
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const database = opening.result;
          if (!database.objectStoreNames.contains("events")) return resolve([]);
          const request = database.transaction("events").objectStore("events").getAll();
          request.onsuccess = () => {
            database.close();
            resolve(request.result);
          };
          request.onerror = () => reject(request.error);
        };
      }),
  );

export const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

/** The state label beside the project name ("Unsaved", "Sample project", ...). */
export const stateLabel = (page) => page.locator(".project-state-text").textContent();

export const node = (page, id) => page.locator(`.react-flow__node[data-id="${id}"]`);

/** A node's place on the canvas, from its transform. */
export async function nodePlace(page, id) {
  const transform = await node(page, id).evaluate((element) => element.style.transform);
  const [, x, y] = /translate\(([-\d.]+)px, ?([-\d.]+)px\)/.exec(transform);
  return { x: Number(x), y: Number(y) };
}

export async function nodeSize(page, id) {
  return node(page, id).evaluate((element) => ({ width: element.offsetWidth, height: element.offsetHeight }));
}

/** A real pointer drag from the centre of the element by (dx, dy) in the given number of moves. */
export async function dragBy(page, locator, dx, dy, steps = 12, { modifiers = [] } = {}) {
  const box = await locator.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  for (const key of modifiers) await page.keyboard.down(key);
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let step = 1; step <= steps; step += 1) await page.mouse.move(x + (dx * step) / steps, y + (dy * step) / steps);
  await page.mouse.up();
  for (const key of modifiers) await page.keyboard.up(key);
  await frames(page);
}

export const undoButton = (page) => page.locator(".canvas-toolbar").getByRole("button", { name: "Undo", exact: true });
export const redoButton = (page) => page.locator(".canvas-toolbar").getByRole("button", { name: "Redo", exact: true });

/** Clicks the undo button as often as it takes to empty the undo stack; returns how many steps there were. */
export async function undoAll(page) {
  let steps = 0;
  while (await undoButton(page).isEnabled()) {
    await undoButton(page).click();
    steps += 1;
    if (steps > 200) throw new Error("the undo stack does not empty");
  }
  await frames(page);
  return steps;
}

export const storedDraft = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("vellicor.workspace.v1") ?? "null"));
export const statusText = (page) => page.locator(".status-bar").innerText();
export const tabTitles = (page) => page.$$eval(".graph-tabs [role=tab]", (tabs) => tabs.map((tab) => tab.textContent));
export const activeTab = (page) => page.locator(".tab-active [role=tab]").textContent();
