// The canvas test page inside the desktop web view: takes steps from the
// automation folder through the host's own commands and answers them from
// the page (graphs, viewport, what is selected, where the wires are drawn and
// what the pointer did), so a test can drive the canvas with real input.
import "../../../frontend/test-pages/canvas/main.tsx";
import { samplePathSegments } from "../../../frontend/src/canvas/hitTesting";
import { startAutomation } from "../harness/automation-loop.js";
import { pngChoiceBody } from "../../../frontend/src/document/files";
import { captureCanvasSnapshot } from "../../../frontend/src/media/canvasSnapshot";
import { computePngExportSize } from "../../../frontend/src/media/pngExportSize";
import { preparePngEncoder } from "../../../frontend/src/media/pngEncode";
import { renderSnapshotPng } from "../../../frontend/src/media/snapshotRender";
import { loadSpec, renderOwnElements, stage, watchLongestTask, wideCanvas } from "../../../frontend/test-pages/png-export-baseline";

const host = window.__VELLICOR_HOST__;

const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
const settle = async () => {
  await frame();
  await frame();
};

/** Waits for a condition checked once a frame; fails after `limit` frames. */
async function until(check, what, limit = 600) {
  for (let i = 0; i < limit; i += 1) {
    const value = check();
    if (value) return value;
    await frame();
  }
  throw new Error(`gave up waiting for ${what}`);
}

// Every pointer event the page receives, counted and with the last position.
const pointer = { downs: 0, ups: 0, moves: 0, x: null, y: null, screenX: null, screenY: null };
for (const type of ["pointerdown", "pointermove", "pointerup"]) {
  window.addEventListener(
    type,
    (event) => {
      if (type === "pointerdown") pointer.downs += 1;
      if (type === "pointerup") pointer.ups += 1;
      if (type === "pointermove") pointer.moves += 1;
      Object.assign(pointer, { x: event.clientX, y: event.clientY, screenX: event.screenX, screenY: event.screenY });
    },
    true,
  );
}

// The keys the page has seen held (their `key` names), as the canvas sees
// them: its multiple selection follows the key events, not the click's flags.
const heldKeys = new Set();
window.addEventListener("keydown", (event) => heldKeys.add(event.key), true);
window.addEventListener("keyup", (event) => heldKeys.delete(event.key), true);

const rect = (element) => {
  const box = element.getBoundingClientRect();
  return { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
};
const flow = () => window.harness.instance();
const flowRoot = () => document.querySelector(".react-flow");
const lanePath = (wire) => document.querySelector(`.react-flow__edge[data-id="${CSS.escape(wire)}"] .react-flow__edge-path`);

function rendered(ids) {
  return ids.every((id) => {
    const node = document.querySelector(`.react-flow__node[data-id="${CSS.escape(id)}"]`);
    return node instanceof HTMLElement && node.style.visibility !== "hidden";
  });
}

/** Shows the small wide canvas, or a generated one of `nodes` nodes; its snapshot and the export's size at margins of 8 %. */
async function exportCanvas(nodes) {
  await loadSpec(nodes ? window.harness.generated(nodes, nodes * 3, Math.round(nodes / 12.5)) : wideCanvas);
  await settle();
  // A busy page may not have placed the view yet: no snapshot until it has.
  const snapshot = await until(() => captureCanvasSnapshot(stage()), "the canvas's snapshot");
  return { snapshot, size: computePngExportSize(snapshot.bounds, 8, 8) };
}

const probes = {
  // The canvas of the PNG export benchmark as the page holds it (nodes and wires as a project has them).
  "png-canvas": async ({ nodes }) => {
    await exportCanvas(nodes);
    const { nodes: list, edges } = window.harness.graph();
    return { nodes: list, edges };
  },
  // html2canvas-pro drawing the canvas's own elements at the export's size, then encoding them.
  "png-baseline": async ({ nodes }) => {
    const { snapshot, size } = await exportCanvas(nodes);
    return { ...(await renderOwnElements(size, snapshot.bounds)), width: size.width, height: size.height };
  },
  // The export's steps in the page: drawing, encoding, the save body, and the
  // body through the command channel to a host that refuses it once read (its
  // choice is not one the host keeps).
  "png-export-steps": async ({ nodes }) => {
    const { snapshot, size } = await exportCanvas(nodes);
    const timings = { prepare: 0, render: 0, encode: 0 };
    const longestTask = watchLongestTask();
    const start = performance.now();
    // As the export's dialog does.
    preparePngEncoder();
    const png = await renderSnapshotPng(snapshot, size, { timings });
    let mark = performance.now();
    const body = await pngChoiceBody("bench", png);
    const bodyTime = performance.now() - mark;
    // A choice the host does not keep: it refuses the body once it has all of it.
    mark = performance.now();
    const refused = await host.invoke("save_canvas_png", body).then(String, String);
    const channel = performance.now() - mark;
    return { ...timings, body: bodyTime, channel, refused, total: performance.now() - start, longestTask: longestTask(), bytes: body.length, width: size.width, height: size.height };
  },
  ready: () => until(() => document.body.dataset.ready === "true" && flow() && document.querySelector(".react-flow__viewport"), "the canvas").then(() => true),

  /**
   * Loads a graph as a new document (a fresh canvas) in the view it names
   * and waits until every node is measured.
   */
  load: async ({ spec }) => {
    const before = flowRoot();
    window.harness.load(spec);
    const view = spec.viewport;
    await until(() => {
      if (flowRoot() === before || document.querySelectorAll(".react-flow__node").length !== spec.nodes.length) return false;
      if (!rendered(spec.nodes.map((node) => node.id))) return false;
      if (view === undefined) return true;
      const layer = document.querySelector(".react-flow__viewport");
      const { x, y, zoom } = flow().getViewport();
      return layer.style.transform === `translate(${view.x}px, ${view.y}px) scale(${view.zoom})` && x === view.x && y === view.y && zoom === view.zoom;
    }, "the loaded canvas");
    await settle();
    return flow().getViewport();
  },

  pointer: () => ({ ...pointer }),

  /** Waits until the page has seen exactly the keys `held` held down. */
  "await-keys": async ({ held }) => {
    await until(() => heldKeys.size === held.length && held.every((key) => heldKeys.has(key)), `the keys ${JSON.stringify(held)} (seen ${JSON.stringify([...heldKeys])})`);
    return [...heldKeys];
  },

  /** Switches the canvas between the regular and the compact layout. */
  compact: async ({ on }) => {
    window.harness.setCompact(on === true);
    await settle();
    return on === true;
  },

  /**
   * Waits until the page has seen `ups` releases, or the pointer at client
   * point (x, y) or at screen point (screenX, screenY), then lets the canvas render.
   */
  "await-pointer": async ({ ups, x, y, screenX, screenY }) => {
    await until(() => {
      if (ups !== undefined && pointer.ups < ups) return false;
      if (x !== undefined && (pointer.x !== x || pointer.y !== y)) return false;
      if (screenX !== undefined && (pointer.screenX !== screenX || pointer.screenY !== screenY)) return false;
      return true;
    }, `the pointer (${JSON.stringify({ ups, x, y, screenX, screenY })}; seen ${JSON.stringify(pointer)})`);
    await settle();
    return { ...pointer };
  },

  state: () => {
    const graph = window.harness.graph();
    return {
      selectedWires: [...document.querySelectorAll(".react-flow__edge.selected")].map((edge) => edge.dataset.id).sort(),
      selectedNodes: [...document.querySelectorAll(".react-flow__node.selected")].map((node) => node.dataset.id).sort(),
      // The document's selection: also the wires the canvas draws as shapes, which have no elements.
      graphSelection: {
        nodes: graph.nodes.filter((node) => node.selected).map((node) => node.id).sort(),
        wires: graph.edges.filter((wire) => wire.selected).map((wire) => wire.id).sort(),
      },
      wiresByMarquee: window.harness.calls.filter((call) => call.name === "onSelectWires").map((call) => call.args[0]),
      inspected: window.harness.calls.filter((call) => call.name === "onInspect").map((call) => call.args[0]),
      dotTargets: [...document.querySelectorAll(".react-flow__edge.wire-dot-target")].map((edge) => edge.dataset.id),
      wires: graph.edges.map((wire) => `${wire.source}>${wire.target}`).sort(),
      undoSteps: window.harness.undoSteps(),
    };
  },

  "clear-calls": () => (window.harness.calls.splice(0), true),

  box: ({ selector }) => {
    const element = document.querySelector(selector);
    return element ? rect(element) : null;
  },

  /**
   * Where a wire is drawn, three ways: through the engine's screen matrix of
   * its first lane path, through React Flow's viewport transform (client =
   * root corner + translation + flow point × zoom), and through the canvas's
   * own sampling of the path; with the path's client box and the sockets at
   * its ends as the layout engine places them.
   */
  geometry: ({ wire, at = [0, 0.5, 1] }) => {
    const path = lanePath(wire);
    if (!(path instanceof SVGGeometryElement)) return null;
    const m = path.getScreenCTM();
    const root = rect(flowRoot());
    const { x: tx, y: ty, zoom } = flow().getViewport();
    const length = path.getTotalLength();
    const points = at.map((fraction) => {
      const p = path.getPointAtLength(length * fraction);
      return {
        flow: { x: p.x, y: p.y },
        byMatrix: m && { x: m.a * p.x + m.c * p.y + m.e, y: m.b * p.x + m.d * p.y + m.f },
        byTransform: { x: root.left + tx + p.x * zoom, y: root.top + ty + p.y * zoom },
      };
    });
    const sampled = [];
    samplePathSegments(path, zoom, (from, to) => {
      if (sampled.length === 0) sampled.push(from);
      sampled.push(to);
      return false;
    });
    const edge = window.harness.graph().edges.find((item) => item.id === wire);
    const socket = (id) => {
      const element = id && document.querySelector(`.react-flow__handle[data-handleid="${CSS.escape(id)}"]`);
      return element ? rect(element) : null;
    };
    return {
      zoom,
      translate: { x: tx, y: ty },
      layerTransform: document.querySelector(".react-flow__viewport").style.transform,
      matrix: m && { a: m.a, b: m.b, c: m.c, d: m.d, e: m.e, f: m.f },
      root,
      pathBox: rect(path),
      points,
      sampled: { first: sampled[0], last: sampled[sampled.length - 1], count: sampled.length },
      sockets: { source: socket(edge?.sourceHandle), target: socket(edge?.targetHandle) },
      devicePixelRatio: window.devicePixelRatio,
    };
  },
};

async function runStep(step) {
  const probe = probes[step.probe];
  if (!probe) return { ok: false, error: "unknown probe " + step.probe };
  try {
    return { ok: true, value: await probe(step) };
  } catch (error) {
    return { ok: false, error: String(error && error.message ? error.message : error) };
  }
}

if (host) startAutomation(host, runStep);
