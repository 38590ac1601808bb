// Drives the big-project steps inside a page on its own and posts the figures
// to the page's server: the web-view benchmark (bench/project-webview-bench.mjs)
// adds this script to the page, since the desktop web view cannot be driven
// from outside. Every input is a pointer and mouse, wheel or key event sent to
// the element under the point, as the browser would send it.
//
// `drive=editor` in the address: the built editor opens the project that the
// server offers at /__bench/project.vellicor through File, Open and the
// browser's file input (the page's own open where the browser has no open
// picker, as in WebKit: the script picks the file where the user would pick it
// in the file dialog), then pans and drags at zoom 1, fits the project into
// view with the fit button, pans and drags again, presses Ctrl+S and saves as.
// `drive=plain` (plain React Flow): mounts, then pans and drags at zoom 1 and
// zoomed out to 0.12.
//
// WebKit reports no long tasks, so "gap" figures are the longest time between
// two animation frames while a step ran: the longest the page could not draw.
import { button, click, frame, frames, longestGapSince, openFile, press, send, settle, sleep, until } from "/__bench/page-drive.mjs";
import { nodeSpot, openStepTimes, paneSpot, viewTransform, viewZoom } from "/__bench/view-probes.mjs";

const params = new URLSearchParams(location.search);
const kind = params.get("drive");
const projectName = params.get("name");
const steps = Number(params.get("steps") ?? 30);
// Only the open and the fit from zoom 1 (the bench's --fit-only).
const fitOnly = params.get("fitOnly") === "1";
// Only the open, with a timeline of its frame gaps, tasks and steps (the bench's --open-only).
const openOnly = params.get("openOnly") === "1";
// Only the open and the two saves, with each save's long gaps (the bench's --save-only).
const saveOnly = params.get("saveOnly") === "1";
// Only the open and the pan and drag at zoom 1 (the bench's --steps-only).
const stepsOnly = params.get("stepsOnly") === "1";
// A pause (ms) before and after each gesture's measured steps, for a profiler to start and stop (bench/project-webview-profile.mjs).
const pauseAtSteps = Number(params.get("pauseAtSteps") ?? 0);
const width = Number(params.get("width") ?? 1440);
const height = Number(params.get("height") ?? 900);

const progress = (text) => fetch("/__bench/progress", { method: "POST", body: text }).catch(() => {});

/**
 * Each frame from `from` on until stopped: the time since the one before
 * (ms), the view's zoom, how many node elements the flow holds and whether
 * the cards are drawn as shapes.
 */
function traceFrames(from) {
  const trace = [];
  let last = from;
  let running = true;
  (function step(time) {
    if (!running) return;
    if (time !== undefined) {
      const root = document.querySelector(".react-flow");
      trace.push([Math.round(time - last), Number(viewZoom().toFixed(3)), root?.querySelectorAll(".react-flow__node").length ?? 0, root?.classList.contains("far-shapes") ? 1 : 0]);
      last = time;
    }
    requestAnimationFrame(step);
  })();
  return {
    stop: () => {
      running = false;
      return trace;
    },
  };
}

/** The gaps between frames longer than 50 ms since `from`, in order (ms, rounded). */
function longGapsSince(from) {
  const gaps = [];
  let last = from;
  for (const time of frames) {
    if (time < from) continue;
    if (time - last > 50) gaps.push(Math.round(time - last));
    last = time;
  }
  return gaps;
}

/** Zooms with the mouse wheel over the middle of the pane until the zoom is `target`. */
async function zoomTo(target) {
  const flow = document.querySelector(".react-flow").getBoundingClientRect();
  const point = { x: flow.left + flow.width / 2, y: flow.top + flow.height / 2 };
  send("move", point, 0, 0);
  for (let tries = 0; tries < 8; tries += 1) {
    const zoom = viewZoom();
    if (Math.abs(Math.log2(target / zoom)) < 0.02) break;
    const under = document.elementFromPoint(point.x, point.y) ?? document.body;
    under.dispatchEvent(new WheelEvent("wheel", { bubbles: true, cancelable: true, composed: true, view: window, clientX: point.x, clientY: point.y, deltaY: -Math.log2(target / zoom) / 0.002, deltaMode: 0 }));
    await settle();
  }
}

/**
 * Steps per second of a drag from `start` with `button` (0 left, 1 middle),
 * each move followed by a frame; fails when `look()` reads the same after the
 * drag as before it (the drag moved nothing).
 */
async function stepsPerSecond(start, button, look, what) {
  const buttons = button === 1 ? 4 : 1;
  const before = look();
  send("move", start, 0, 0);
  await frame();
  await frame();
  send("down", start, button, buttons);
  send("move", { x: start.x + 4, y: start.y }, button, buttons);
  await frame();
  let total = 0;
  if (pauseAtSteps > 0) {
    progress(`steps start: ${what}`);
    await sleep(pauseAtSteps);
  }
  // Marks the measured steps in the web view's timeline (bench/project-webview-profile.mjs).
  console.timeStamp?.(`steps start: ${what}`);
  for (let i = 1; i <= steps; i += 1) {
    const begin = performance.now();
    send("move", { x: start.x + 4 + i * 3, y: start.y + i * 2 }, button, buttons);
    await frame();
    total += performance.now() - begin;
  }
  console.timeStamp?.(`steps end: ${what}`);
  if (pauseAtSteps > 0) {
    progress(`steps end: ${what}`);
    await sleep(pauseAtSteps);
  }
  const moved = look() !== before;
  send("up", { x: start.x + 4 + steps * 3, y: start.y + steps * 2 }, button, 0);
  await settle();
  if (!moved) throw new Error(`the ${what} moved nothing`);
  return (steps * 1000) / total;
}

/** A pan from a bare spot of the pane with `pan` (the button that pans) and a drag of the node nearest the middle, as `${prefix}Pan` and `${prefix}Drag`. */
async function measureSteps({ pan, prefix, nodes = ".react-flow__node" }) {
  const figures = {};
  const spot = paneSpot({ x: steps * 3 + 8, y: steps * 2 });
  if (spot) figures[`${prefix}Pan`] = await stepsPerSecond(spot, pan, viewTransform, `pan (${prefix})`);
  figures[`${prefix}Shown`] = shownNodes();
  const grip = nodeSpot(nodes);
  const place = () => document.querySelector(`.react-flow__node[data-id="${grip.id}"]`)?.style.transform;
  if (grip) figures[`${prefix}Drag`] = await stepsPerSecond(grip, 0, place, `drag of ${grip.id} (${prefix})`);
  return figures;
}

/** How many node elements the page has inside the pane's box. */
function shownNodes() {
  const flow = document.querySelector(".react-flow").getBoundingClientRect();
  return [...document.querySelectorAll(".react-flow__node")].filter((node) => {
    const box = node.getBoundingClientRect();
    return box.right > flow.left && box.left < flow.right && box.bottom > flow.top && box.top < flow.bottom;
  }).length;
}

/** Resolves, two frames after a notice with `text` shows, with the page time it showed. */
function noticeShown(text) {
  return new Promise((done) => {
    const observer = new MutationObserver(() => {
      const shown = [...document.querySelectorAll('[role="status"], [role="alert"], .toast')].some((element) => element.textContent.includes(text));
      if (!shown) return;
      observer.disconnect();
      requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())));
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  });
}

/**
 * What happened in the page from `from` on, in page time from `from` (ms,
 * rounded): each gap between frames over 40 ms with how much of it the page's
 * own callbacks timed by bench/lib/task-hooks.js took (the rest is the
 * engine's own work: style, layout, paint, collection, or work in promise
 * continuations), those callbacks of 8 ms or longer, and the open's steps
 * from the performance timeline, in order.
 */
function openTimeline(from) {
  const at = (time) => Math.round(time - from);
  const tasks = (window.__benchTasks ?? []).filter((task) => task.start >= from);
  const events = [];
  let last = from;
  for (const time of frames) {
    if (time < from) continue;
    if (time - last > 40) {
      const inside = tasks.filter((task) => task.start >= last && task.start < time);
      const busy = inside.reduce((sum, task) => sum + task.length, 0);
      events.push({ at: at(last), text: `gap ${Math.round(time - last)} (callbacks ${Math.round(busy)} in ${inside.length})` });
    }
    last = time;
  }
  for (const task of tasks) {
    if (task.length >= 8) events.push({ at: at(task.start), text: `${task.kind} ${Math.round(task.length)}` });
  }
  for (const entry of performance.getEntriesByType("measure")) {
    if (entry.startTime >= from) events.push({ at: at(entry.startTime), text: `${entry.name} ${Math.round(entry.duration)}` });
  }
  return events.sort((a, b) => a.at - b.at).map((event) => `${event.at}: ${event.text}`);
}

const allShown = () => {
  const nodes = [...document.querySelectorAll(".react-flow__node")];
  return nodes.length > 0 && nodes.every((node) => node.style.visibility !== "hidden");
};

async function plain() {
  const count = Number(params.get("nodes") ?? 2000);
  await until(() => innerWidth === width && innerHeight === height, "the page at its size", 60000);
  await until(() => document.querySelectorAll(".react-flow__node").length === count && allShown(), "the plain nodes");
  await settle();
  const figures = { open: performance.now(), openGap: longestGapSince(0), viewport: [innerWidth, innerHeight] };
  if (openOnly) return figures;
  await zoomTo(1);
  Object.assign(figures, await measureSteps({ pan: 0, prefix: "one" }));
  if (stepsOnly) return figures;
  await zoomTo(0.12);
  Object.assign(figures, await measureSteps({ pan: 0, prefix: "far" }));
  return figures;
}

/** Ctrl+S and save as, each until its notice shows, with the longest gap while it ran. */
async function saves(text) {
  const figures = {};
  // A file from the file input cannot be written back: Ctrl+S checks the
  // project and then asks for Save as, unless the browser could open the file
  // with its picker.
  const refused = `Use Save as to save a copy of “${text.name}” in this browser.`;
  let start = performance.now();
  let shown = Promise.race([noticeShown("Local project saved"), noticeShown(refused)]);
  press("s");
  figures.save = (await shown) - start;
  figures.saveGap = longestGapSince(start);
  if (saveOnly) figures.saveTimeline = openTimeline(start);
  figures.saveRefused = [...document.querySelectorAll('[role="status"], [role="alert"], .toast')].some((element) => element.textContent.includes(refused));
  await sleep(500);

  // The floor of a save in this browser: JSON.stringify of the project as
  // the file holds it and a download of its text. It runs before the save as,
  // so that the browser's download bar is already open for both.
  start = performance.now();
  const project = JSON.parse(text.contents);
  figures.parse = performance.now() - start;
  start = performance.now();
  const written = JSON.stringify(project, null, 2);
  figures.stringify = performance.now() - start;
  const url = URL.createObjectURL(new Blob([written], { type: "application/json;charset=utf-8" }));
  const link = Object.assign(document.createElement("a"), { href: url, download: "baseline.vellicor" });
  document.body.append(link);
  link.click();
  link.remove();
  figures.stringifyWrite = performance.now() - start;
  setTimeout(() => URL.revokeObjectURL(url), 15000);
  await sleep(500);

  press("s", { shift: true });
  await until(() => button("Save as local project"), "the save-as choice", 20000);
  shown = Promise.race([noticeShown("Saved as a new local project"), noticeShown("Project copy downloaded")]);
  start = performance.now();
  click(button("Save as local project"));
  figures.saveAs = (await shown) - start;
  figures.saveAsGap = longestGapSince(start);
  if (saveOnly) figures.saveAsTimeline = openTimeline(start);
  await sleep(500);
  return figures;
}

async function editor() {
  await until(() => document.querySelector(".editor") && innerWidth === width && innerHeight === height, "the editor at its size", 60000);
  await settle();
  const contents = await (await fetch("/__bench/project.vellicor")).text();
  const file = new File([contents], "big.vellicor", { type: "application/json" });
  const figures = {};

  const opened = await openFile(file, () => progress("opening"));
  let start = opened.start;
  await until(() => document.querySelector('[aria-label="Project name"]')?.value === projectName && allShown(), "the opened project");
  await frame();
  await frame();
  figures.open = performance.now() - start;
  figures.openedThrough = opened.through;
  // The page's size while it is measured (a download later takes room for the browser's download bar).
  figures.viewport = [innerWidth, innerHeight];
  await settle();
  figures.openGap = longestGapSince(start);
  figures.openGaps = longGapsSince(start);
  Object.assign(figures, openStepTimes());
  progress("opened");
  if (openOnly) {
    figures.timeline = openTimeline(start);
    // The open's start in wall-clock time (ms), to line the timeline up with a system profiler's.
    figures.openStartWall = performance.timeOrigin + start;
    return figures;
  }

  if (saveOnly) {
    await settle();
    // The opened project's draft is written 300 ms after the open.
    await sleep(1000);
    Object.assign(figures, await saves({ contents, name: file.name }));
    return figures;
  }

  await zoomTo(1);
  if (fitOnly) await settle();
  else Object.assign(figures, await measureSteps({ pan: 1, prefix: "one", nodes: ".react-flow__node-task" }));
  progress("zoom 1 measured");
  if (stepsOnly) return figures;

  const before = viewZoom();
  start = performance.now();
  const fitFrames = fitOnly ? traceFrames(start) : undefined;
  click(document.querySelector(".fit-view"));
  await until(() => Math.abs(viewZoom() - before) > 1e-3, "the fit");
  await settle();
  figures.fit = performance.now() - start - (3 * 1000) / 60;
  figures.fitGap = longestGapSince(start);
  figures.fitGaps = longGapsSince(start);
  figures.fitZoom = viewZoom();
  if (fitOnly) {
    figures.fitFrames = fitFrames.stop();
    return figures;
  }
  Object.assign(figures, await measureSteps({ pan: 1, prefix: "far", nodes: ".react-flow__node-task" }));
  progress("fitted measured");

  Object.assign(figures, await saves({ contents, name: file.name }));
  return figures;
}

(kind === "editor" ? editor() : plain()).then(
  (figures) => fetch("/__bench/result", { method: "POST", body: JSON.stringify(figures) }),
  (error) => fetch("/__bench/result", { method: "POST", body: JSON.stringify({ error: String(error?.stack ?? error) }) }),
);
