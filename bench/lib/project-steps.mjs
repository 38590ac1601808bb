// The steps of the big-project benchmark on a page: the long tasks the page
// ran, waiting for the view to come to rest, zooming with the wheel, and
// pans and drags of one node timed a pointer move and a frame at a time.
import { nodeSpot as nodeSpotInPage, openStepTimes, paneSpot as paneSpotInPage, viewTransform, viewZoom } from "./view-probes.mjs";

/** Added before the page's scripts: keeps every long task the page runs. */
export function startLongTasks() {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
}

/** The longest task that ended after `since` (page time, ms); 0 when none ran longer than 50 ms. */
export function longestSince(page, since) {
  return page.evaluate((from) => Math.max(0, ...window.__longTasks.filter((task) => task.start + task.duration > from).map((task) => task.duration)), since);
}

/** Waits until the view has stayed where it is for three frames in a row. */
export async function settle(page) {
  await page.evaluate(async (read) => {
    const transform = new Function(`return (${read})()`);
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    let last = transform();
    for (let still = 0; still < 3; ) {
      await frame();
      const now = transform();
      still = now === last ? still + 1 : 0;
      last = now;
    }
  }, viewTransform.toString());
}

/** The view's zoom, from the viewport's transform. */
export const currentZoom = (page) => page.evaluate(viewZoom);

async function paneBox(page) {
  return page.locator(".react-flow").first().boundingBox();
}

/** Zooms with the mouse wheel over the middle of the pane until the zoom is `target`. */
export async function zoomTo(page, target) {
  const box = await paneBox(page);
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let tries = 0; tries < 8; tries += 1) {
    const zoom = await currentZoom(page);
    if (Math.abs(Math.log2(target / zoom)) < 0.02) break;
    await page.mouse.wheel(0, -Math.log2(target / zoom) / 0.002);
    await settle(page);
  }
}

/**
 * A point of the bare pane (no node, panel or control under it) with room to
 * move right and down, the nearest such point to the middle of the pane.
 */
export function paneSpot(page, room) {
  return page.evaluate(paneSpotInPage, room);
}

/** The middle of the node (of `selector`) that is drawn nearest to the middle of the pane and is on top there. */
export function nodeSpot(page, selector) {
  return page.evaluate(nodeSpotInPage, selector);
}

const nextFrame = () => new Promise((done) => requestAnimationFrame(() => done()));

/** Steps per second of a pointer drag from `start` with `button`, each move followed by a frame. */
export async function stepsPerSecond(page, start, button, steps) {
  await page.mouse.move(start.x, start.y);
  await page.mouse.down({ button });
  await page.mouse.move(start.x + 4, start.y, { steps: 1 });
  await page.evaluate(nextFrame);
  let total = 0;
  for (let i = 1; i <= steps; i += 1) {
    const before = Date.now();
    await page.mouse.move(start.x + 4 + i * 3, start.y + i * 2);
    await page.evaluate(nextFrame);
    total += Date.now() - before;
  }
  await page.mouse.up({ button });
  await settle(page);
  return (steps * 1000) / total;
}

/**
 * A pan of the view from a bare spot of the pane with `pan` (the mouse button
 * that pans) and a drag of the node nearest the middle, in steps per second,
 * as `${prefix}Pan` and `${prefix}Drag`.
 */
export async function measureSteps(page, { steps, pan, prefix, nodes = ".react-flow__node" }) {
  const figures = {};
  const spot = await paneSpot(page, { x: steps * 3 + 8, y: steps * 2 });
  if (spot) figures[`${prefix}Pan`] = await stepsPerSecond(page, spot, pan, steps);
  const grip = await nodeSpot(page, nodes);
  if (grip) figures[`${prefix}Drag`] = await stepsPerSecond(page, grip, "left", steps);
  return figures;
}

export const mark = (page) => page.evaluate(() => performance.now());
export const since = (page, start) => page.evaluate((from) => performance.now() - from, start);

/** Waits until the project named `name` is on the canvas with its cards placed, then for two frames. */
export async function openedAs(page, name) {
  await page.waitForFunction(
    (title) => {
      const nodes = [...document.querySelectorAll(".react-flow__node")];
      return document.querySelector('[aria-label="Project name"]')?.value === title && nodes.length > 0 && nodes.every((node) => node.style.visibility !== "hidden");
    },
    name,
    { timeout: 600000, polling: 50 },
  );
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/** Puts the text into the page's origin-private folder as the file its open picker returns. */
export async function offerProjectFile(page, text) {
  await page.evaluate(async (contents) => {
    const root = await navigator.storage.getDirectory();
    const handle = await root.getFileHandle("big.vellicor", { create: true });
    const writable = await handle.createWritable();
    await writable.write(contents);
    await writable.close();
    window.showOpenFilePicker = async () => [handle];
  }, text);
}

/**
 * The editor's figures on a project: opened through File, Open from a picked
 * file, pans and drags at zoom 1, fitted into view, pans and drags while
 * fitted, then saved back into its file with Ctrl+S.
 */
export async function projectSteps(page, { text, name, steps, stepsOnly = false }) {
  await offerProjectFile(page, text);
  const figures = {};

  await page.keyboard.press("Control+o");
  const open = page.getByRole("button", { name: "Open local project" });
  await open.waitFor();
  let start = await mark(page);
  await open.click();
  await openedAs(page, name);
  figures.open = await since(page, start);
  await settle(page);
  figures.openLongest = await longestSince(page, start);
  Object.assign(figures, await page.evaluate(openStepTimes));

  await zoomTo(page, 1);
  Object.assign(figures, await measureSteps(page, { steps, pan: "middle", prefix: "one", nodes: ".react-flow__node-task" }));
  if (stepsOnly) return figures;

  const zoomBefore = await currentZoom(page);
  start = await mark(page);
  await page.locator(".fit-view").click();
  await page.waitForFunction(
    (before) => {
      const match = /scale\(([-\d.e]+)\)/.exec(document.querySelector(".react-flow__viewport").style.transform);
      return match && Math.abs(Number(match[1]) - before) > 1e-3;
    },
    zoomBefore,
    { timeout: 600000, polling: "raf" },
  );
  await settle(page);
  figures.fit = (await since(page, start)) - 3 * 16.7;
  figures.fitLongest = await longestSince(page, start);
  figures.fitZoom = await currentZoom(page);
  Object.assign(figures, await measureSteps(page, { steps, pan: "middle", prefix: "far", nodes: ".react-flow__node-task" }));

  Object.assign(figures, await saveSteps(page));
  return figures;
}

/**
 * Waits in the page, from now on, for a notice with `text` to appear (also
 * when the same notice already shows), then for two animation frames.
 */
function watchNotice(page, text) {
  return page.evaluate(
    (wanted) => {
      window.__notice = new Promise((done) => {
        const observer = new MutationObserver((records) => {
          for (const record of records) {
            for (const node of record.addedNodes) {
              if (!node.textContent?.includes(wanted)) continue;
              observer.disconnect();
              requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())));
              return;
            }
            if (record.type === "characterData" && record.target.textContent?.includes(wanted)) {
              observer.disconnect();
              requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())));
              return;
            }
          }
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
      });
    },
    text,
  );
}

/** The page time at which the notice that `watchNotice` waits for had shown for two frames. */
const noticeShown = (page) => page.evaluate(() => window.__notice);

/**
 * The floor of any save in the page: JSON.stringify of the project as the
 * file holds it (pretty, as it is written) and the write of that text into a
 * file of the page's origin-private folder, in milliseconds.
 */
export function stringifyAndWrite(page, name = "big.vellicor") {
  return page.evaluate(async (file) => {
    const root = await navigator.storage.getDirectory();
    const project = JSON.parse(await (await (await root.getFileHandle(file)).getFile()).text());
    const begin = performance.now();
    const text = JSON.stringify(project, null, 2);
    const stringify = performance.now() - begin;
    const handle = await root.getFileHandle("baseline.vellicor", { create: true });
    const writable = await handle.createWritable();
    await writable.write(text);
    await writable.close();
    return { stringify, stringifyWrite: performance.now() - begin };
  }, name);
}

/**
 * Ctrl+S into the opened file, then Save As (File, Save As, the local
 * button) into a new file of the page's origin-private folder: each until
 * its notice shows, with the longest task while it ran, and the baseline
 * (JSON.stringify of the same project, and with the write of its text).
 */
export async function saveSteps(page) {
  const figures = {};
  await watchNotice(page, "Local project saved");
  let start = await mark(page);
  await page.keyboard.press("Control+s");
  figures.save = (await noticeShown(page)) - start;
  figures.saveLongest = await longestSince(page, start);
  Object.assign(figures, await stringifyAndWrite(page));

  await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const handle = await root.getFileHandle("copy.vellicor", { create: true });
    window.showSaveFilePicker = async () => handle;
  });
  await page.keyboard.press("Control+Shift+s");
  const local = page.getByRole("button", { name: "Save as local project" });
  await local.waitFor();
  await watchNotice(page, "Saved as a new local project");
  // From the click as the page gets it: Playwright's click first waits for
  // the button to stay still for two frames, which no person waits for.
  await page.evaluate(() => {
    window.__clicked = new Promise((done) => addEventListener("click", (event) => done(event.timeStamp), { capture: true, once: true }));
  });
  await local.click();
  start = await page.evaluate(() => window.__clicked);
  figures.saveAs = (await noticeShown(page)) - start;
  figures.saveAsLongest = await longestSince(page, start);
  return figures;
}

export function median(values) {
  const defined = values.filter((value) => value !== undefined && value !== null).sort((a, b) => a - b);
  if (defined.length === 0) return undefined;
  const middle = Math.floor(defined.length / 2);
  return defined.length % 2 === 1 ? defined[middle] : (defined[middle - 1] + defined[middle]) / 2;
}

/**
 * Each round's pan and drag at zoom 1 as ratios of plain React Flow's steps
 * from the same round (below 1 is faster), with the earlier build's when
 * `results.before` holds any, and then the medians before and after.
 */
export function stepRatios(results) {
  const ratio = (result, round, key) => results.plain[round][key] / result[key];
  const both = (result, round) => `pan ${ratio(result, round, "onePan").toFixed(2)}, drag ${ratio(result, round, "oneDrag").toFixed(2)}`;
  const earlier = results.before?.length > 0;
  const lines = results.editor.map((result, round) => {
    const plain = results.plain[round];
    return `  round ${round + 1}: plain pan ${plain.onePan.toFixed(1)}, drag ${plain.oneDrag.toFixed(1)} steps/s; editor: ${both(result, round)}${earlier ? `; before: ${both(results.before[round], round)}` : ""}`;
  });
  if (earlier) {
    const middle = (list, key) => median(list.map((result, round) => ratio(result, round, key))).toFixed(2);
    lines.push(`  median ratios, before → after: pan ${middle(results.before, "onePan")} → ${middle(results.editor, "onePan")}, drag ${middle(results.before, "oneDrag")} → ${middle(results.editor, "oneDrag")}`);
  }
  return lines;
}
