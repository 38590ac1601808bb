// Drives one drag inside a canvas test page on its own and reports the
// step times to the page's server: the web-view benchmark adds this script to
// the page, since the desktop web view cannot be driven from outside.
// `drive` in the address names the page ("canvas", "bare", "layers",
// "features", "full" or "shapes", the kinds of bench/lib/canvas-report.mjs, which the server
// serves beside this script), `nodes` the number of generated nodes. The
// drag is the Chromium benchmark's: node n1, 60 steps of 3 by 2 pixels, each
// a pointer move followed by the next frame.
import { generatedNodeSelector, headingPoint, isCanvasPage } from "/__bench/report.mjs";

const params = new URLSearchParams(location.search);
const kind = params.get("drive");
const count = Number(params.get("nodes"));
const steps = 60;

const frame = () => new Promise((done) => requestAnimationFrame(() => done()));

/**
 * Whether the page has mounted the graph: every generated node is in React
 * Flow and the cards in the page are measured. The canvas keeps only the
 * cards near the view in the page on a large graph, so there React Flow's
 * own count of the nodes tells, not the page's.
 */
function measured() {
  const shown = document.querySelectorAll(generatedNodeSelector(kind)).length;
  const held = isCanvasPage(kind) ? window.harness?.instance()?.getNodes().filter((node) => node.type === "task").length : shown;
  return shown > 0 && held === count && [...document.querySelectorAll(".react-flow__node")].every((node) => node.style.visibility !== "hidden");
}

/** A pointer and a mouse event at a client point, sent to the element under it as the browser would. */
function send(type, point, buttons) {
  const target = document.elementFromPoint(point.x, point.y) ?? document.body;
  const init = { bubbles: true, cancelable: true, composed: true, view: window, clientX: point.x, clientY: point.y, button: 0, buttons };
  target.dispatchEvent(new PointerEvent(`pointer${type}`, { ...init, pointerId: 1, pointerType: "mouse", isPrimary: true }));
  target.dispatchEvent(new MouseEvent(`mouse${type}`, init));
}

async function run() {
  // The window is given its size once it shows; the drag waits for it.
  const waitUntil = performance.now() + 60000;
  while ((innerWidth !== 1440 || innerHeight !== 900) && performance.now() < waitUntil) await new Promise((done) => setTimeout(done, 50));
  while (!measured()) await new Promise((done) => setTimeout(done, 50));
  await frame();
  await frame();
  const mount = performance.now();
  // The pointer comes over the node first: zoomed out, the canvas gives a card its element then.
  send("move", headingPoint("n1"), 0);
  await frame();
  await frame();
  const grab = document.querySelector(isCanvasPage(kind) ? '.react-flow__node[data-id="n1"] .task-title' : '.react-flow__node[data-id="n1"]');
  const box = grab.getBoundingClientRect();
  const start = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  send("move", start, 0);
  send("down", start, 1);
  send("move", { x: start.x + 4, y: start.y }, 1);
  await frame();
  await frame();
  const counted = typeof window.__vellicorCardRenders === "number";
  window.__vellicorCardRenders = 0;
  const times = [];
  for (let i = 1; i <= steps; i += 1) {
    const before = performance.now();
    send("move", { x: start.x + 4 + i * 3, y: start.y + i * 2 }, 1);
    await frame();
    times.push(performance.now() - before);
  }
  const renders = window.__vellicorCardRenders ?? 0;
  const end = { x: start.x + 4 + steps * 3, y: start.y + steps * 2 };
  send("up", end, 0);
  return {
    mount,
    times,
    renders: isCanvasPage(kind) && counted ? renders : null,
    viewport: [innerWidth, innerHeight],
  };
}

run().then(
  (result) => fetch("/__bench/result", { method: "POST", body: JSON.stringify(result) }),
  (error) => fetch("/__bench/result", { method: "POST", body: JSON.stringify({ error: String(error?.stack ?? error) }) }),
);
