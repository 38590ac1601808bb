// The host's service request command in the real executable: what the page
// gets back for requests that must never reach the network, and what a real
// exchange with the fake account service leaves behind.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { CLOUD_BUILD, startCloudService } from "./cloud-desktop.mjs";
import { Editor, sandbox, steps, waitForReady } from "./lib.mjs";

describe("service requests", () => {
  let box;
  let editor;

  before(async () => {
    box = sandbox("service");
    editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
    await waitForReady(box.automation);
  });

  after(async () => {
    if (editor) await editor.close();
  });

  test("bad requests get their code alone, and bad arguments the argument error", async () => {
    const cases = [
      [{ service: "account", path: "/api/session", method: "GET" }, "INVALID_SERVICE"],
      [{ service: "Login", path: "/api/session", method: "GET" }, "INVALID_SERVICE"],
      [{ service: "login", path: "/api", method: "GET" }, "INVALID_ROUTE"],
      [{ service: "telemetry", path: "/api/x?u=https://e", method: "POST", body: "{}" }, "INVALID_ROUTE"],
      [{ service: "login", path: "/api/a\\b", method: "GET" }, "INVALID_ROUTE"],
      [{ service: "login", path: "/api/x", method: "get" }, "INVALID_METHOD"],
      [{ service: "login", path: "/api/x", method: "PATCH" }, "INVALID_METHOD"],
      [{ service: "login", path: "/api/x", method: "GET", token: "t\r\nX-Injected: 1" }, "SERVER_UNREACHABLE"],
    ];
    const results = await steps(
      box.automation,
      cases.map(([args]) => ({ command: "service_request", args })),
    );
    results.forEach((result, i) => assert.deepEqual(result, { ok: false, error: cases[i][1] }, JSON.stringify(cases[i][0])));

    const [missing, mistyped] = await steps(box.automation, [
      { command: "service_request", args: { service: "login", method: "GET" } },
      { command: "service_request", args: { service: "login", path: "/api/x", method: "GET", body: 5 } },
    ]);
    assert.match(missing.error, /^invalid args `path` for command `service_request`: /);
    assert.match(mistyped.error, /^invalid args `body` for command `service_request`: invalid type: integer `5`, expected a string$/);
  });
});

describe("service exchanges", { skip: existsSync(join(CLOUD_BUILD, "vellicor_harness")) ? false : "the service test build is missing (scripts/build-cloud-test.sh)" }, () => {
  let box;
  let editor;
  let service;

  after(async () => {
    if (editor) await editor.close();
    await service?.close();
  });

  test("a TLS key log named by SSLKEYLOGFILE is never written", async () => {
    service = await startCloudService();
    service.addUser({ username: "ada", password: "secret-1" });
    box = sandbox("service-keylog");
    const keyLog = join(box.dir, "keys.log");
    editor = Editor.start({
      binary: "vellicor_harness",
      dir: CLOUD_BUILD,
      args: ["--automation", box.automation],
      home: box.home,
      env: { SSLKEYLOGFILE: keyLog },
    });
    await waitForReady(box.automation);
    const [signIn] = await steps(box.automation, [
      { command: "service_request", args: { service: "login", path: "/api/login", method: "POST", body: JSON.stringify({ username: "ada", password: "secret-1" }) } },
    ]);
    assert.equal(signIn.ok, true, JSON.stringify(signIn));
    assert.equal(signIn.value.status, 200);
    assert.equal(service.requests.filter((request) => request.path === "/api/login").length, 1);
    assert.equal(existsSync(keyLog), false, "the key log was written");
  });
});
