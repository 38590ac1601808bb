// Looks at a React Flow view from inside its page, for the big-project
// benchmarks: Playwright hands these functions to the page (each stands on its
// own, since only its text reaches the page), and the web view's drive script
// imports them from the benchmark's server.

/**
 * How long each step of the last open took (ms), from the measures the editor
 * puts into the page's performance timeline: read and parse, check and load,
 * and the canvas rendered until a frame of it was drawn.
 */
export function openStepTimes() {
  const last = (step) => performance.getEntriesByName(`open ${step}`, "measure").at(-1)?.duration;
  return { openRead: last("read"), openLoad: last("load"), openCanvas: last("canvas") };
}

/** The view's zoom, from the viewport's transform (1 when it has none). */
export function viewZoom() {
  const match = /scale\(([-\d.e]+)\)/.exec(document.querySelector(".react-flow__viewport")?.style.transform ?? "");
  return match ? Number(match[1]) : 1;
}

/** The viewport's transform, which changes whenever the view moves. */
export function viewTransform() {
  return document.querySelector(".react-flow__viewport")?.style.transform ?? "";
}

/**
 * A point of the bare pane (no node, panel or control under it) with room to
 * move right and down, the nearest such point to the middle of the pane.
 */
export function paneSpot(room) {
  const flow = document.querySelector(".react-flow").getBoundingClientRect();
  const middle = { x: flow.left + flow.width / 2, y: flow.top + flow.height / 2 };
  let best;
  for (let x = flow.left + 8; x < flow.right - room.x - 8; x += 16) {
    for (let y = flow.top + 8; y < flow.bottom - room.y - 8; y += 16) {
      const element = document.elementFromPoint(x, y);
      if (!element?.classList.contains("react-flow__pane")) continue;
      const distance = Math.hypot(x - middle.x, y - middle.y);
      if (!best || distance < best.distance) best = { x, y, distance };
    }
  }
  return best && { x: best.x, y: best.y };
}

/** The middle of the node (of `selector`) that is drawn nearest to the middle of the pane and is on top there. */
export function nodeSpot(selector) {
  const flow = document.querySelector(".react-flow").getBoundingClientRect();
  const middle = { x: flow.left + flow.width / 2, y: flow.top + flow.height / 2 };
  let best;
  for (const node of document.querySelectorAll(selector)) {
    const box = node.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    if (x < flow.left + 40 || x > flow.right - 200 || y < flow.top + 40 || y > flow.bottom - 200) continue;
    if (document.elementFromPoint(x, y)?.closest(".react-flow__node") !== node) continue;
    const distance = Math.hypot(x - middle.x, y - middle.y);
    if (!best || distance < best.distance) best = { x, y, distance, id: node.dataset.id };
  }
  return best && { x: best.x, y: best.y, id: best.id };
}
