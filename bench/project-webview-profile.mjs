// Where a pan step and a drag step at zoom 1 go in the desktop web view's
// engine (WebKitGTK's MiniBrowser, 1440 × 900): the editor opens a generated
// project (20,000 nodes unless given) as in bench/project-webview-bench.mjs
// and pans and drags at zoom 1, pausing before and after each gesture's
// steps, while WebKit's own inspector, reached through its remote inspector
// server, records its timeline (styles, layout, paint, compositing, events,
// frames) and samples the page's JavaScript during the steps. For each of
// the two gestures the script prints its steps per second; the processor
// time of every thread of the browser's processes from the pause before to
// the pause after (the compositor draws through Mesa's llvmpipe threads
// when OpenGL is drawn in software); the page's composited layers with their
// memory and why each is one; the time of each kind of the engine's work
// over the steps (alone, without what it holds); and the JavaScript
// functions that took the most samples, alone and with their callees. The
// inspector's sampling and recording slow the page a little, so steps per
// second here are below the benchmark's. WEBVIEW_PROFILE_CSS adds a style
// sheet to the page (to try a change of the style sheet without a build),
// WEBVIEW_PROFILE_DUMP=<file> keeps the timeline and the samples.
//
//   node bench/project-webview-profile.mjs [nodes] [--top=N] [--plain]
//
// --plain profiles plain React Flow with 2,000 nodes (the benchmark's
// baseline) instead of the editor. PROJECT_BENCH_APP names another build of
// the editor; the port of the inspector server is 9333 unless
// WEBVIEW_INSPECTOR_PORT names another.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { generateProject } from "./lib/generated-project.mjs";
import { startPageServer } from "./lib/page-server.mjs";
import { requireMiniBrowser, startWebView } from "./lib/webview.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const { ws: WebSocket } = createRequire(join(root, "frontend/package.json"))("playwright-core/lib/utilsBundle");
requireMiniBrowser();

const args = process.argv.slice(2);
const count = Number(args.find((arg) => /^\d+$/.test(arg)) ?? 20000);
const topArg = args.find((arg) => arg.startsWith("--top="));
const top = topArg ? Number(topArg.slice("--top=".length)) : 15;
const plainFlow = args.includes("--plain");
const port = Number(process.env.WEBVIEW_INSPECTOR_PORT ?? 9333);
const [width, height] = [1440, 900];
const steps = 30;

const appPages = process.env.PROJECT_BENCH_APP ?? join(root, "frontend/dist");
const testPages = process.env.PROJECT_BENCH_PAGES ?? join(root, "frontend/dist-test");
const scripts = {
  "/__bench/drive.js": readFileSync(join(root, "bench/lib/project-drive.js")),
  "/__bench/view-probes.mjs": readFileSync(join(root, "bench/lib/view-probes.mjs")),
  "/__bench/page-drive.mjs": readFileSync(join(root, "bench/lib/page-drive.mjs")),
};
const { text } = generateProject(count);
const name = JSON.parse(text).name;
// What the page tells of its progress, in order; `next(text)` waits for a message.
const told = [];
let tell = () => {};
const next = async (text) => {
  while (!told.includes(text)) await new Promise((done) => (tell = done));
  told.splice(told.indexOf(text), 1);
};
const server = await startPageServer(plainFlow ? testPages : appPages, {
  scripts,
  files: { "/__bench/project.vellicor": text },
  htmlTail: `${process.env.WEBVIEW_PROFILE_CSS ? `<style>${process.env.WEBVIEW_PROFILE_CSS}</style>` : ""}<script type="module" src="/__bench/drive.js"></script>`,
  onProgress: (body) => {
    told.push(body);
    tell();
  },
});
process.env.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${port}`;
const webView = await startWebView({ width, height });

/** The inspector's socket address of the page at `url`, once the inspector server lists it. */
async function inspectorSocket(url) {
  for (let tries = 0; tries < 200; tries += 1) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/`)).text();
      for (const [, target, path] of list.matchAll(/<div class="targeturl">([^<]*)<\/div>.*?'\/socket\/([^']+)'/g)) {
        if (target.replaceAll("&amp;", "&") === url) return `ws://127.0.0.1:${port}/socket/${path}`;
      }
    } catch {
      // Not listening yet.
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error("the inspector server never listed the page");
}

/** A connection to the page's inspector: `send(method, params)` answers the page's reply; `on(method, listener)`. */
async function connect(address) {
  const socket = new WebSocket(address);
  await new Promise((done, fail) => {
    socket.once("open", done);
    socket.once("error", fail);
  });
  let id = 0;
  let target;
  const replies = new Map();
  const listeners = new Map();
  const targetKnown = new Promise((done) => listeners.set("Target.targetCreated", [({ targetInfo }) => done((target = targetInfo.targetId))]));
  const dispatch = (message) => {
    if (message.id !== undefined) {
      const reply = replies.get(message.id);
      replies.delete(message.id);
      if (message.error) reply?.fail(new Error(`${message.error.message}`));
      else reply?.done(message.result);
      return;
    }
    if (message.method === "Target.dispatchMessageFromTarget") {
      dispatch(JSON.parse(message.params.message));
      return;
    }
    for (const listener of listeners.get(message.method) ?? []) listener(message.params);
  };
  socket.on("message", (data) => dispatch(JSON.parse(String(data))));
  await targetKnown;
  return {
    send: (method, params = {}) =>
      new Promise((done, fail) => {
        id += 1;
        replies.set(id, { done, fail });
        const message = JSON.stringify({ id, method, params });
        socket.send(JSON.stringify({ id: -id, method: "Target.sendMessageToTarget", params: { targetId: target, message } }));
      }),
    on: (method, listener) => listeners.set(method, [...(listeners.get(method) ?? []), listener]),
    close: () => socket.close(),
  };
}

// The page pauses before and after each gesture's steps, while the JavaScript sampling starts and stops.
const pause = "&pauseAtSteps=1500";
const address = plainFlow
  ? `${server.origin}/bare-flow.html?nodes=2000&wires=1500&drive=plain&steps=${steps}&width=${width}&height=${height}&stepsOnly=1${pause}`
  : `${server.origin}/index.html?drive=editor&name=${encodeURIComponent(name)}&steps=${steps}&width=${width}&height=${height}&stepsOnly=1${pause}`;
const figures = server.figures("the page", 900000);
const closeBrowser = await webView.show(address);
try {
  const inspector = await connect(await inspectorSocket(address));
  const records = [];
  inspector.on("Timeline.eventRecorded", ({ record }) => records.push(record));
  let tracked = () => {};
  inspector.on("ScriptProfiler.trackingComplete", ({ samples }) => tracked(samples?.stackTraces ?? []));
  // The page agent starts the inspector's clock, from which every time of the timeline counts.
  await inspector.send("Page.enable");
  await inspector.send("Timeline.enable");
  await inspector.send("Timeline.setInstruments", { instruments: ["Timeline"] });
  await inspector.send("Timeline.start", { maxCallStackDepth: 5 });
  const samples = new Map();
  const threads = new Map();
  const layers = new Map();
  await inspector.send("DOM.getDocument");
  await inspector.send("LayerTree.enable");
  const gestures = ["pan", "drag"];
  for (const gesture of gestures) {
    const started = told.find((body) => body.startsWith(`steps start: ${gesture}`)) ?? (await waitFor(`steps start: ${gesture}`));
    await next(started);
    const before = threadTimes();
    await inspector.send("ScriptProfiler.startTracking", { includeSamples: true });
    await next(started.replace("start", "end"));
    threads.set(gesture, spentSince(before));
    layers.set(gesture, await compositedLayers(inspector));
    const taken = new Promise((done) => (tracked = done));
    await inspector.send("ScriptProfiler.stopTracking");
    samples.set(gesture, await taken);
  }
  const result = await figures;
  if (result.error) throw new Error(result.error);
  await inspector.send("Timeline.stop");
  inspector.close();
  if (process.env.WEBVIEW_PROFILE_DUMP) writeFileSync(process.env.WEBVIEW_PROFILE_DUMP, JSON.stringify({ records, samples: [...samples] }));
  report(result, records, samples, threads, layers);
} finally {
  await closeBrowser();
  webView.close();
  server.close();
}

/** The page's composited layers, each with the element it belongs to. */
async function compositedLayers(inspector) {
  const { root } = await inspector.send("DOM.getDocument", { depth: 0 });
  const { layers } = await inspector.send("LayerTree.layersForNode", { nodeId: root.nodeId });
  const described = [];
  for (const layer of layers) {
    let element = layer.isGeneratedContent ? "generated content" : "";
    if (layer.nodeId !== undefined && !layer.isGeneratedContent) {
      const { attributes = [] } = await inspector.send("DOM.getAttributes", { nodeId: layer.nodeId }).catch(() => ({}));
      const className = attributes[attributes.indexOf("class") + 1];
      element = className && attributes.includes("class") ? `.${className.trim().split(/\s+/).join(".")}` : `node ${layer.nodeId}`;
    }
    const { compositingReasons = {} } = await inspector.send("LayerTree.reasonsForCompositingLayer", { layerId: layer.layerId }).catch(() => ({}));
    const reasons = Object.keys(compositingReasons).filter((reason) => compositingReasons[reason]);
    described.push({ ...layer, what: `${element}${layer.pseudoElement ? `::${layer.pseudoElement}` : ""}, ${(layer.memory / 2 ** 20).toFixed(1)} MiB (${reasons.join(", ")})` });
  }
  return described;
}

/** The browser's processes: the MiniBrowser started with this script's inspector server and every process under it. */
function browserProcesses() {
  const all = readdirSync("/proc").filter((name) => /^\d+$/.test(name));
  const parentOf = new Map();
  const roots = [];
  for (const pid of all) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      parentOf.set(pid, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (stat.includes("(MiniBrowser)") && readFileSync(`/proc/${pid}/environ`, "utf8").includes(`WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:${port}`)) roots.push(pid);
    } catch {
      // Gone meanwhile.
    }
  }
  const under = new Set(roots);
  for (let grown = true; grown; ) {
    grown = false;
    for (const [pid, parent] of parentOf) {
      if (!under.has(pid) && under.has(parent)) {
        under.add(pid);
        grown = true;
      }
    }
  }
  return [...under];
}

/** Processor time (ms) of every thread of the browser's processes, by process and thread name. */
function threadTimes() {
  const ticks = 1000 / 100;
  const times = new Map();
  for (const pid of browserProcesses()) {
    let process;
    let tasks = [];
    try {
      process = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      // Gone meanwhile.
    }
    for (const task of tasks) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, "utf8");
        const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        const key = `${process}/${name}`;
        times.set(key, (times.get(key) ?? 0) + (Number(fields[11]) + Number(fields[12])) * ticks);
      } catch {
        // A thread that ended meanwhile.
      }
    }
  }
  return times;
}

/** The processor time each thread spent since `before`. */
function spentSince(before) {
  const spent = new Map();
  for (const [key, ms] of threadTimes()) spent.set(key, ms - (before.get(key) ?? 0));
  return spent;
}

/** The first message the page tells that starts with `prefix`, once told. */
async function waitFor(prefix) {
  for (;;) {
    const found = told.find((body) => body.startsWith(prefix));
    if (found) return found;
    await new Promise((done) => (tell = done));
  }
}

/** Every record with its time alone (without the records it holds), flattened. */
function flatten(list, out = []) {
  for (const record of list) {
    const children = record.children ?? [];
    const inner = children.reduce((sum, child) => sum + Math.max(0, (child.endTime ?? child.startTime) - child.startTime), 0);
    const length = Math.max(0, (record.endTime ?? record.startTime) - record.startTime);
    out.push({ type: record.type, startTime: record.startTime, self: Math.max(0, length - inner), data: record.data });
    flatten(children, out);
  }
  return out;
}

function report(result, records, samples, threads, layers) {
  const flat = flatten(records);
  const marks = flat.filter((record) => record.type === "TimeStamp");
  const windows = [];
  for (const start of marks.filter((mark) => String(mark.data?.message).startsWith("steps start: "))) {
    const what = String(start.data.message).slice("steps start: ".length);
    const end = marks.find((mark) => mark.data?.message === `steps end: ${what}` && mark.startTime >= start.startTime);
    if (end) windows.push({ what, from: start.startTime, to: end.startTime });
  }
  const perSecond = { pan: result.onePan, drag: result.oneDrag };
  console.log(`${plainFlow ? "Plain React Flow, 2,000 nodes" : `The editor, ${count} nodes`}, WebKitGTK MiniBrowser ${webView.painting}, ${width} × ${height}: ${steps} steps at zoom 1 with WebKit's timeline and JavaScript sampling`);
  for (const window of windows) {
    const gesture = window.what.startsWith("pan") ? "pan" : "drag";
    const span = (window.to - window.from) * 1000;
    console.log(`\n${window.what}: ${(perSecond[gesture] ?? 0).toFixed(1)} steps/s, ${span.toFixed(0)} ms in all`);
    const byType = new Map();
    for (const record of flat) {
      if (record.startTime < window.from || record.startTime > window.to) continue;
      byType.set(record.type, (byType.get(record.type) ?? 0) + record.self * 1000);
    }
    const kinds = [...byType].sort((a, b) => b[1] - a[1]).filter(([, ms]) => ms >= 0.5);
    const spent = [...(threads.get(gesture) ?? [])].filter(([, ms]) => ms >= 1).sort((a, b) => b[1] - a[1]);
    console.log(`  processor time by thread of the browser's processes (ms, from the pause before the steps to the pause after): ${spent.map(([thread, ms]) => `${thread} ${ms.toFixed(0)}`).join(", ")}`);
    const shown = layers.get(gesture) ?? [];
    console.log(`  composited layers at the end of the steps: ${shown.length}, ${(shown.reduce((sum, layer) => sum + layer.memory, 0) / 2 ** 20).toFixed(1)} MiB:`);
    for (const layer of shown) console.log(`    ${Math.round(layer.bounds.width)} × ${Math.round(layer.bounds.height)}  ${layer.what}`);
    console.log(`  engine work, alone (ms over ${steps} steps): ${kinds.map(([type, ms]) => `${type} ${ms.toFixed(1)}`).join(", ")}`);
    const inside = samples.get(gesture) ?? [];
    const alone = new Map();
    const total = new Map();
    const label = (frame) => `${frame.name || "(anonymous)"} ${String(frame.url ?? "").split("/").at(-1)}:${frame.line}:${frame.column}`;
    for (const trace of inside) {
      const frames = trace.stackFrames ?? [];
      if (frames.length === 0) continue;
      alone.set(label(frames[0]), (alone.get(label(frames[0])) ?? 0) + 1);
      for (const name of new Set(frames.map(label))) total.set(name, (total.get(name) ?? 0) + 1);
    }
    console.log(`  JavaScript: ${inside.length} samples`);
    const list = (map) => [...map].sort((a, b) => b[1] - a[1]).slice(0, top);
    console.log("  alone:");
    for (const [name, hits] of list(alone)) console.log(`    ${String(hits).padStart(5)}  ${name}`);
    console.log("  with callees:");
    for (const [name, hits] of list(total)) console.log(`    ${String(hits).padStart(5)}  ${name}`);
  }
}
