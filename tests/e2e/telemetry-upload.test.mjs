// Telemetry uploads of the real editor, in the service test build (made by
// scripts/build-cloud-test.sh) whose telemetry origin is a local HTTPS fake
// serving the certificate the build trusts: a failed file operation sends its
// error at once, and an acknowledged batch leaves the queue on disk.
import assert from "node:assert/strict";
import { existsSync, readdirSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { join, relative } from "node:path";
import { after, test } from "node:test";

import { listenWhenFree, serviceBuildCertificate } from "../fakes/account-service.mjs";
import { BUILD, Editor, ROOT, sandbox, screenshot, sleep, waitFor, waitForReady, xdotool } from "./lib.mjs";

const PORT = 47614;
const SERVICE_BUILD = process.env.VELLICOR_CLOUD_BUILD_DIR ?? join(ROOT, "build-cloud");
const built = existsSync(join(SERVICE_BUILD, "vellicor"));
const QUEUE = "com.vellicor.editor/telemetry/desktop/events";

let server;
const received = [];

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

after(() => server?.close());

const queuedIds = (folder) =>
  existsSync(folder) ? readdirSync(folder).filter((name) => name.endsWith(".json")).map((name) => name.slice(0, -5)) : [];

test("a failed open sends its error at once in a batch that the fake acknowledges, and the acknowledged files leave the queue", { skip: built ? false : "the service test build is missing (scripts/build-cloud-test.sh)" }, async () => {
  const { key, cert } = serviceBuildCertificate(SERVICE_BUILD);
  server = createServer({ key, cert }, answer);
  await listenWhenFree(server, PORT);
  const box = sandbox("telemetry-upload");
  const folder = join(box.home, ".local/share", QUEUE);
  const notes = join(box.dir, "notes.json");
  writeFileSync(notes, "Meeting notes, not a project.\n");

  const binary = relative(BUILD, join(SERVICE_BUILD, "vellicor"));
  const editor = Editor.start({ binary, args: ["--automation", box.automation], home: box.home });
  try {
    await waitForReady(box.automation);
    const window = await editor.window();
    // The start's own events stay queued: fewer than a batch, and no error.
    await waitFor(() => queuedIds(folder).length >= 3, { what: "the start's events on disk" });
    const started = queuedIds(folder);
    assert.deepEqual(received.map((request) => request.body), [], "nothing is sent before the failed open");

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

    // The error goes out at once, in a batch of its own making. Another
    // trigger (the page hidden while the dialog is up, on a busy machine) may
    // have sent the start's events before it, so that batch is looked up.
    const carriesError = (upload) => JSON.parse(upload.body).events.some((event) => event.name === "error");
    await waitFor(() => received.some(carriesError), { what: "the upload of the error" });
    await screenshot("telemetry-upload-after-failed-open");
    const upload = received.find(carriesError);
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
    // The start's queued events go behind the error, unless a batch before it took them.
    const sent = new Set(received.flatMap((each) => JSON.parse(each.body).events.map((event) => event.event_id)));
    for (const id of started) assert.ok(sent.has(id), id);
    await waitFor(() => !queuedIds(folder).some((id) => sent.has(id)), { what: "the acknowledged files to leave the queue" });
  } finally {
    await editor.close().catch(() => editor.kill());
  }
});
