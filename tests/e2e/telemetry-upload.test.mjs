// Telemetry uploads of the real editor, built with its telemetry origin on a
// local HTTPS fake whose certificate the build trusts: a failed file
// operation sends its error at once, and an acknowledged batch leaves the
// queue on disk.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { join, relative } from "node:path";
import { after, test } from "node:test";
import { promisify } from "node:util";

import { BUILD, Editor, ROOT, sandbox, screenshot, sleep, waitFor, waitForReady, xdotool } from "./lib.mjs";

const run = promisify(execFile);

const PORT = 47443;
const ORIGIN = `https://127.0.0.1:${PORT}`;
const UPLOAD_BUILD = join(ROOT, "build-telemetry-upload");
const CA_FILE = join(UPLOAD_BUILD, "service-ca.pem");
const QUEUE = "com.vellicor.editor/telemetry/desktop/events";

let server;
const received = [];

/** A self-signed certificate for 127.0.0.1, written where the test build looks for its trusted roots. */
async function certificate() {
  mkdirSync(UPLOAD_BUILD, { recursive: true });
  const key = join(UPLOAD_BUILD, "service-key.pem");
  await run("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
    "-keyout", key, "-out", CA_FILE, "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
  ]);
  return { key: readFileSync(key), cert: readFileSync(CA_FILE) };
}

/** The editor built with its telemetry origin on the fake (the account service keeps its default). */
async function buildForTheFake() {
  await run("cmake", [
    "-S", ROOT, "-B", UPLOAD_BUILD, "-DCMAKE_BUILD_TYPE=Release",
    `-DVELLICOR_TELEMETRY_SERVICE_BASE=${ORIGIN}`, `-DVELLICOR_SERVICE_CA_FILE=${CA_FILE}`,
  ]);
  await run("cmake", ["--build", UPLOAD_BUILD, "--target", "vellicor", "-j4"], { maxBuffer: 64 << 20 });
}

/** Records each request with its raw head, and acknowledges every event of a batch. */
function answer(request, response) {
  const chunks = [];
  request.on("data", (chunk) => chunks.push(chunk));
  request.on("end", () => {
    const body = Buffer.concat(chunks).toString("utf8");
    received.push({ method: request.method, url: request.url, version: request.httpVersion, rawHeaders: request.rawHeaders, body });
    const accepted = JSON.parse(body).events.map((event) => event.event_id);
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(JSON.stringify({ accepted }));
  });
}

/** The fake, listening; the build first (the first build of its folder takes minutes, hence the test's own time limit). */
async function setUp() {
  const { key, cert } = await certificate();
  await buildForTheFake();
  server = createServer({ key, cert }, answer);
  await new Promise((resolve) => server.listen(PORT, "127.0.0.1", resolve));
}

after(() => server?.close());

const queuedIds = (folder) =>
  existsSync(folder) ? readdirSync(folder).filter((name) => name.endsWith(".json")).map((name) => name.slice(0, -5)) : [];

test("a failed open sends its error at once in a batch that the fake acknowledges, and the acknowledged files leave the queue", { timeout: 20 * 60_000 }, async () => {
  await setUp();
  const box = sandbox("telemetry-upload");
  const folder = join(box.home, ".local/share", QUEUE);
  const notes = join(box.dir, "notes.json");
  writeFileSync(notes, "Meeting notes, not a project.\n");

  const binary = relative(BUILD, join(UPLOAD_BUILD, "vellicor"));
  const editor = Editor.start({ binary, args: ["--automation", box.automation], home: box.home });
  try {
    await waitForReady(box.automation);
    const window = await editor.window();
    // The start's own events stay queued: fewer than a batch, and no error.
    await waitFor(() => queuedIds(folder).length >= 3, { what: "the start's events on disk" });
    const started = queuedIds(folder);
    assert.equal(received.length, 0);

    // File, Open: the storage choice (local first), then the GTK dialog, where the path is typed.
    await xdotool("windowactivate", "--sync", window).catch(() => {});
    await xdotool("windowfocus", "--sync", window);
    await sleep(500);
    await xdotool("key", "ctrl+o");
    await sleep(800);
    await xdotool("key", "Return");
    const dialog = await waitFor(
      async () => {
        try {
          return (await xdotool("search", "--onlyvisible", "--name", "^Open project$")).split("\n").pop();
        } catch {
          return null;
        }
      },
      { what: "the open dialog" },
    );
    await sleep(800);
    await xdotool("windowfocus", "--sync", dialog);
    await xdotool("key", "ctrl+l");
    await sleep(300);
    await xdotool("type", "--delay", "5", notes);
    await sleep(500);
    await xdotool("key", "Return");

    await waitFor(() => received.length > 0, { what: "the upload" });
    await screenshot("telemetry-upload-after-failed-open");
    const [upload] = received;
    assert.equal(`${upload.method} ${upload.url} HTTP/${upload.version}`, "POST /api/events HTTP/1.1");
    const headers = [];
    for (let i = 0; i < upload.rawHeaders.length; i += 2) headers.push([upload.rawHeaders[i].toLowerCase(), upload.rawHeaders[i + 1]]);
    assert.deepEqual(Object.fromEntries(headers), {
      host: `127.0.0.1:${PORT}`,
      accept: "application/json",
      "content-type": "application/json",
      "content-length": String(Buffer.byteLength(upload.body)),
    });
    const { events } = JSON.parse(upload.body);
    assert.equal(upload.body, JSON.stringify({ events }), "the body is compact");
    assert.equal(events[0].name, "error");
    assert.deepEqual(events[0].attributes, { module: "project", code: "LOCAL_FILE_ERROR", count: 1 });
    assert.equal(events[0].source, "desktop");
    // The batch carries the start's queued events behind the error.
    for (const id of started) assert.ok(events.some((event) => event.event_id === id), id);

    const sent = new Set(events.map((event) => event.event_id));
    await waitFor(() => !queuedIds(folder).some((id) => sent.has(id)), { what: "the acknowledged files to leave the queue" });
  } finally {
    await editor.close().catch(() => editor.kill());
  }
});
