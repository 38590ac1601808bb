// Telemetry of the real editor: the events that a start writes to the queue
// folder on disk, the ids that a restart keeps and changes, and the settings
// dialog behind the File menu that switches optional statistics off.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { Editor, sandbox, sleep, storedValues, waitFor, waitForReady, windowGeometry, xdotool } from "./lib.mjs";
import { Desktop, WINDOW } from "./desktop.mjs";
import { ScreenReference } from "./screen-reference.mjs";

const QUEUE = "com.vellicor.editor/telemetry/desktop/events";

/** The value with the keys of every object in ascending order. */
function sortedKeys(value) {
  if (Array.isArray(value)) return value.map(sortedKeys);
  if (value === null || typeof value !== "object") return value;
  return Object.fromEntries(Object.keys(value).sort().map((key) => [key, sortedKeys(value[key])]));
}

/**
 * The queued events of a folder, each checked to be its own compact,
 * key-sorted file. An event the editor takes out of the queue between the
 * listing and the reading is no longer queued.
 */
function queued(folder) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder)
    .filter((name) => name.endsWith(".json"))
    .map((name) => {
      let text;
      try {
        text = readFileSync(join(folder, name), "utf8");
      } catch (error) {
        if (error.code === "ENOENT") return null;
        throw error;
      }
      const event = JSON.parse(text);
      assert.equal(text, JSON.stringify(sortedKeys(event)), `${name} is compact with sorted keys`);
      assert.equal(name, `${event.event_id}.json`);
      return event;
    })
    .filter(Boolean)
    .sort((a, b) => a.occurred_at - b.occurred_at);
}

const named = (events, name) => events.filter((event) => event.name === name);

/** Waits until the folder holds app.start, app.active and the start-up time of the session that is not in `seen`. */
async function startEvents(folder, seen = new Set()) {
  return waitFor(
    () => {
      const fresh = queued(folder).filter((event) => !seen.has(event.session_id));
      const startup = fresh.find((event) => event.name === "performance" && event.attributes.metric === "startup");
      return named(fresh, "app.start").length && named(fresh, "app.active").length && startup ? fresh : null;
    },
    { what: "the start's telemetry events" },
  );
}

test("a start queues app.start, app.active and the start-up time on disk; a restart keeps the installation and starts a new session", async () => {
  const box = sandbox("telemetry-start");
  const folder = join(box.home, ".local/share", QUEUE);

  let editor = Editor.start({ args: ["--automation", box.automation], home: box.home });
  await waitForReady(box.automation);
  const first = await startEvents(folder);
  await editor.close();

  for (const event of first) {
    assert.equal(event.source, "desktop");
    assert.equal(event.schema_version, 1);
    assert.equal(event.app_version, "0.1.0");
    assert.match(event.event_id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  }
  const [start] = named(first, "app.start");
  assert.deepEqual(start.attributes, { count: 1, language: "en", os: "linux", os_version: "0", runtime: "webview", runtime_version: start.attributes.runtime_version });
  assert.match(start.attributes.runtime_version, /^\d+(\.\d+){0,3}$/);
  assert.deepEqual(named(first, "app.active")[0].attributes, { count: 1 });
  const startup = first.find((event) => event.name === "performance");
  assert.equal(startup.attributes.metric, "startup");
  assert.equal(startup.attributes.sample_rate, 1);
  assert.ok(startup.attributes.duration_ms > 0);
  assert.equal(new Set(first.map((event) => event.session_id)).size, 1);
  assert.equal(new Set(first.map((event) => event.installation_id)).size, 1);
  assert.equal((await storedValues(box.home))["vellicor.telemetry.installation"], first[0].installation_id);

  // The second start: with LOCALAPPDATA set to an absolute folder, the queue moves there.
  const appData = join(box.dir, "appdata");
  editor = Editor.start({ args: ["--automation", box.automation], home: box.home, env: { LOCALAPPDATA: appData } });
  const second = await startEvents(join(appData, QUEUE));
  await editor.close();
  assert.equal(new Set(second.map((event) => event.installation_id)).size, 1);
  assert.equal(second[0].installation_id, first[0].installation_id);
  assert.notEqual(second[0].session_id, first[0].session_id);
  // Nothing left the machine: the first start's events are still queued where they were.
  assert.deepEqual(
    queued(folder).map((event) => event.event_id).sort(),
    first.map((event) => event.event_id).sort(),
  );
});

let reference;
before(async () => {
  reference = await ScreenReference.open(WINDOW);
});
after(async () => {
  await reference?.close();
});

/** File, Settings: the last entry but one of the File menu. */
async function openSettings(desktop) {
  await desktop.openFileMenu();
  await desktop.key("End", "Up", "Return");
  await sleep(500);
}

/** Picks the language in the header's select as a person does: a click, then the entry below. */
async function chooseChinese(window) {
  const { width } = await windowGeometry(window);
  await xdotool("mousemove", "--window", window, String(width - 155), "30");
  await xdotool("click", "1");
  await sleep(600);
  await xdotool("key", "Down");
  await sleep(150);
  await xdotool("key", "Return");
  await sleep(300);
}

test("the settings dialog switches optional statistics off: the choice is stored, queued optional events go, a restart records only the essential ones", async () => {
  const box = sandbox("telemetry-settings");
  const folder = join(box.home, ".local/share", QUEUE);
  let desktop = await Desktop.start(box, { reference, prefix: "desktop-telemetry" });
  try {
    const first = await startEvents(folder);
    await openSettings(desktop);
    await desktop.shoot("settings-en");
    // The box has the focus: a blank unchecks it.
    await desktop.key("space");
    await waitFor(() => queued(folder).every((event) => event.name === "app.active" || event.name === "error"), {
      what: "the optional events to leave the queue",
    });
    assert.deepEqual(named(queued(folder), "app.active").map((event) => event.event_id), named(first, "app.active").map((event) => event.event_id));
    await desktop.shoot("settings-en-off");
    await desktop.key("Escape");
    await sleep(300);
    await chooseChinese(desktop.window);
    await openSettings(desktop);
    await desktop.shoot("settings-zh-off");
    await desktop.key("Escape");
  } finally {
    await desktop.close();
  }
  assert.equal((await storedValues(box.home))["vellicor.telemetry.enabled"], "false");

  const sessions = new Set(queued(folder).map((event) => event.session_id));
  desktop = await Desktop.start(box, { reference, prefix: "desktop-telemetry-off" });
  try {
    const fresh = await waitFor(
      () => {
        const events = queued(folder).filter((event) => !sessions.has(event.session_id));
        return events.length ? events : null;
      },
      { what: "the restart's app.active" },
    );
    await sleep(1500);
    const restarted = queued(folder).filter((event) => !sessions.has(event.session_id));
    assert.deepEqual(restarted.map((event) => event.name), ["app.active"]);
    assert.equal(fresh[0].name, "app.active");
  } finally {
    await desktop.close();
  }
});
