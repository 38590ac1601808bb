// A test page for the desktop host. It takes its instructions from the
// automation folder through the host's own commands, runs each step against
// the real bridge, and stores what happened as the request's reply.
import { startAutomation } from "./automation-loop.js";

const host = window.__VELLICOR_HOST__;
const log = document.getElementById("root");

function errorText(error) {
  return typeof error === "string" ? error : "NOT A STRING: " + String(error);
}

async function invoke(step) {
  let args = step.args;
  if (step.text !== undefined) args = new TextEncoder().encode(step.text);
  if (step.bytes !== undefined) args = new Uint8Array(step.bytes).buffer;
  // Large bodies are made here rather than carried through the request file.
  if (step.zeros !== undefined) args = new Uint8Array(step.zeros);
  if (step.filler !== undefined) args = { ...args, [step.filler.key]: "a".repeat(step.filler.length) };
  try {
    const value = await host.invoke(step.command, args === undefined ? {} : args);
    if (value instanceof ArrayBuffer) return { ok: true, bytes: Array.from(new Uint8Array(value)) };
    return { ok: true, value: value === undefined ? "undefined" : value };
  } catch (error) {
    return { ok: false, error: errorText(error) };
  }
}

/** When the keydown that the last "key-listen" step waits for came. */
let keyArrival = null;

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

function projectText(bytes) {
  // A valid project of about `bytes` characters, as the page would save it.
  const nodes = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const node = {
      id: "node-" + i,
      type: "task",
      position: { x: i * 3, y: i * 2 },
      data: {
        format: "vellicor-node", version: 1, title: "Node " + i + " 节点", kind: "io", color: "#6edec4",
        opacity: 1, glyph: "box", collapsed: false,
        inputs: [{ id: "in-" + i, name: "records", type: "list" }],
        outputs: [{ id: "out-" + i, name: "result", type: "dictionary" }],
      },
    };
    // Nested two levels deep in the saved text, each line carries 4 more blanks.
    size += JSON.stringify(node, null, 2).length * 1.25;
    nodes.push(node);
  }
  const project = { nodes, edges: [], format: "vellicor", version: 1, name: "Big", templates: [], libraryGroups: [], customColors: [], canvases: [] };
  return JSON.stringify(project, null, 2);
}

// The body of the editor's save commands: the arguments as one line of JSON,
// "\n", then the text in UTF-8.
function saveBody(header, text) {
  const encoder = new TextEncoder();
  const head = encoder.encode(JSON.stringify(header) + "\n");
  const body = new Uint8Array(head.length + text.length * 3);
  body.set(head);
  return body.subarray(0, head.length + encoder.encodeInto(text, body.subarray(head.length)).written);
}

// A command's reply through the channel alone, timed: the command fetched
// without the bridge, its body's pieces counted as they arrive and dropped.
async function timedBareReply(command, args) {
  const started = performance.now();
  const response = await fetch("ipc://localhost/" + command, {
    method: "POST",
    body: JSON.stringify(args),
    headers: { "Content-Type": "text/plain;charset=UTF-8" },
  });
  const reader = response.body.getReader();
  let length = 0;
  for (let piece = await reader.read(); !piece.done; piece = await reader.read()) length += piece.value.byteLength;
  return { milliseconds: performance.now() - started, length, announced: response.headers.get("Content-Length") };
}

// A raw body made by `make` (timed with it) sent to a command that refuses
// it once it has all of it: the PNG export, whose header is then no JSON object.
async function timedRefusedBody(make) {
  const started = performance.now();
  let error = null;
  try {
    await host.invoke("save_canvas_png", make());
  } catch (caught) {
    error = caught;
  }
  return { milliseconds: performance.now() - started, error };
}

const probes = {
  page: () => ({
    secure: window.isSecureContext,
    subtle: !!(window.crypto && crypto.subtle),
    desktop: window.__VELLICOR_DESKTOP__ === true,
    label: host.windowLabel,
    href: location.href,
    width: window.innerWidth,
    height: window.innerHeight,
  }),
  "storage-set": ({ key, value }) => (localStorage.setItem(key, value), true),
  "storage-get": ({ key }) => localStorage.getItem(key),
  "write-on-pagehide": ({ key, value }) => {
    window.addEventListener("pagehide", () => localStorage.setItem(key, value));
    return true;
  },
  "inline-script": async () => {
    const script = document.createElement("script");
    script.textContent = "window.__inlineRan = true;";
    document.head.append(script);
    await nextFrame();
    return window.__inlineRan === true;
  },
  eval: () => {
    try {
      return (0, eval)("1 + 1") === 2;
    } catch {
      return false;
    }
  },
  fetch: async ({ url }) => {
    try {
      const response = await fetch(url);
      const body = new Uint8Array(await response.arrayBuffer());
      return {
        status: response.status,
        type: response.headers.get("Content-Type"),
        policy: response.headers.get("Content-Security-Policy"),
        length: body.length,
      };
    } catch (error) {
      return { error: String(error) };
    }
  },
  "image-loads": ({ url }) =>
    new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve(true);
      image.onerror = () => resolve(false);
      image.src = url;
      setTimeout(() => resolve(false), 5000);
    }),
  navigate: ({ url }) => {
    setTimeout(() => (location.href = url), 0);
    return true;
  },
  "open-window": ({ url }) => window.open(url) !== null,
  reload: () => {
    setTimeout(() => location.reload(), 0);
    return true;
  },
  // A save as the editor sends it: the text's UTF-8 bytes after a line of the other arguments.
  "timed-save": async ({ path, bytes }) => {
    const contents = projectText(bytes);
    const started = performance.now();
    const result = await invoke({ command: "save_project", args: saveBody({ path }, contents) });
    return { ...result, milliseconds: performance.now() - started, length: contents.length };
  },
  "project-text": ({ bytes }) => projectText(bytes),
  // The floor of a save in the page: the pretty text of the same project written again.
  "timed-stringify": ({ bytes }) => {
    const project = JSON.parse(projectText(bytes));
    const started = performance.now();
    const text = JSON.stringify(project, null, 2);
    return { milliseconds: performance.now() - started, length: text.length };
  },
  // A command whose body goes through the bridge in parts: each text of
  // `parts` as its UTF-8 bytes, then `last`; or, with `drop`, the parts given
  // up instead of the last piece.
  "command-in-parts": async ({ name, parts, last = "", drop = false }) => {
    const command = host.begin(name);
    for (const part of parts) command.send(new TextEncoder().encode(part));
    if (drop) {
      command.drop();
      return "dropped";
    }
    return command.finish(new TextEncoder().encode(last));
  },
  // A command sent straight to the host, past the bridge and its size check.
  "direct-post": async ({ name, query = "", zeros, text }) => {
    const response = await fetch("ipc://localhost/" + encodeURIComponent(name) + query, {
      method: "POST",
      body: text !== undefined ? new TextEncoder().encode(text) : zeros === undefined ? undefined : new Uint8Array(zeros),
      headers: { "Content-Type": "application/octet-stream" },
    });
    return { status: response.status, text: await response.text() };
  },
  // The bytes of a local picture as the page receives them, timed.
  "timed-image-read": async ({ target }) => {
    const started = performance.now();
    const value = await host.invoke("read_image_path", { target });
    return { milliseconds: performance.now() - started, length: value.byteLength };
  },
  // The same reply through the channel alone: the command fetched without the
  // bridge, its body's pieces counted as they arrive and dropped.
  "timed-image-reply": ({ target }) => timedBareReply("read_image_path", { target }),
  // A project text of about `bytes` characters through the channel alone, in
  // the form given: "encoded" as its UTF-8 bytes, encoded here first
  // (encodeInto, the encoding included in the time), as the editor sends it;
  // or "text" as the string itself in a body fetched past the bridge, which
  // the web view encodes as it sends it. The host refuses it once it has all
  // of it (its header is no JSON object).
  "timed-text-body": async ({ bytes, form }) => {
    const text = projectText(bytes);
    if (form === "encoded") return { ...(await timedRefusedBody(() => saveBody("x", text))), length: text.length };
    const started = performance.now();
    const response = await fetch("ipc://localhost/save_canvas_png", {
      method: "POST",
      body: "x\n" + text,
      headers: { "Content-Type": "application/octet-stream" },
    });
    const error = await response.text();
    return { milliseconds: performance.now() - started, error, length: text.length };
  },
  // An opened project's text as the page gets it from the host, timed.
  "timed-open-reply": async ({ path }) => {
    const started = performance.now();
    const reply = await host.invoke("open_recent_project", { path });
    return { milliseconds: performance.now() - started, length: reply.contents.length };
  },
  // The same reply's bytes alone: the command fetched without the bridge,
  // its body's pieces counted as they arrive and dropped.
  "timed-open-bytes": ({ path }) => timedBareReply("open_recent_project", { path }),
  // A service request as the page receives it, timed; answers the reply's
  // shape and a few places of its text rather than the whole text.
  "timed-service-request": async ({ args }) => {
    const started = performance.now();
    const value = await host.invoke("service_request", args);
    const milliseconds = performance.now() - started;
    const { body } = value;
    const samples = [0, body.length >> 1, Math.max(0, body.length - 64)].map((at) => body.slice(at, at + 64));
    return { milliseconds, keys: Object.keys(value), status: value.status, retryAfter: value.retryAfter, length: body.length, samples };
  },
  // A key pressed in the window, as far as the page: "key-listen" waits for
  // the next keydown of `key` (as the event names it), "key-arrival" answers
  // when it came on the clock of the epoch (ms), so that a benchmark can set
  // it against when it pressed the key.
  "key-listen": ({ key }) => {
    keyArrival = new Promise((resolve) => {
      const listener = (event) => {
        if (event.key.toLowerCase() !== key.toLowerCase()) return;
        window.removeEventListener("keydown", listener, true);
        resolve(performance.timeOrigin + performance.now());
      };
      window.addEventListener("keydown", listener, true);
    });
    return true;
  },
  "key-arrival": () => keyArrival ?? Promise.reject(new Error("no key-listen step came first")),
  // The channel alone: `bytes` bytes sent as a raw body that the host
  // refuses as soon as it has them (its header is no JSON object).
  "timed-raw-body": ({ bytes }) => {
    const body = new Uint8Array(bytes);
    body.set(new TextEncoder().encode("x\n"));
    return timedRefusedBody(() => body.buffer);
  },
};

async function runStep(step) {
  if (step.command !== undefined) return invoke(step);
  const probe = probes[step.probe];
  if (!probe) return { ok: false, error: "unknown probe " + step.probe };
  try {
    return { ok: true, value: await probe(step) };
  } catch (error) {
    return { ok: false, error: errorText(error) };
  }
}

startAutomation(host, runStep, { interval: 50, report: (text) => (log.textContent = text) }).then((on) => {
  log.textContent = on ? "Vellicor test harness: ready" : "Vellicor test harness: automation off";
});
