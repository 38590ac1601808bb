// The service transport in browser mode, in real Chromium: fetch against a
// local HTTPS fake of both services. Chromium sends the compiled-in service
// host names to the fake and trusts the fake's own certificate only.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash, createPublicKey } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { launch, openPage, ROOT, serve } from "./lib.mjs";

const pages = process.env.TEST_PAGES ?? join(ROOT, "frontend/dist-test");
const origins = JSON.parse(readFileSync(join(ROOT, "config/service_origins.json"), "utf8"));
const accountHost = new URL(origins.accountServiceBase).host;
const telemetryHost = new URL(origins.telemetryServiceBase).host;

let folder;
let fake;
let site;
let browser;
const seen = []; // every request the fake received, preflights included

function certificate() {
  folder = mkdtempSync(join(tmpdir(), "vellicor-transport-"));
  const key = join(folder, "key.pem");
  const cert = join(folder, "cert.pem");
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
    "-keyout", key, "-out", cert, "-subj", "/CN=vellicor-test",
    "-addext", `subjectAltName=DNS:${accountHost},DNS:${telemetryHost}`,
  ], { stdio: "ignore" });
  const spki = createPublicKey(readFileSync(key)).export({ type: "spki", format: "der" });
  return { key: readFileSync(key), cert: readFileSync(cert), pin: createHash("sha256").update(spki).digest("base64") };
}

function answer(request, response) {
  let body = "";
  request.setEncoding("utf8");
  request.on("data", (chunk) => (body += chunk));
  request.on("end", () => {
    const { method, url, headers } = request;
    seen.push({ method, url, host: headers.host, headers, body });
    const cors = { "Access-Control-Allow-Origin": headers.origin ?? "*", "Access-Control-Expose-Headers": "Retry-After" };
    if (method === "OPTIONS") {
      response.writeHead(204, {
        ...cors,
        "Access-Control-Allow-Methods": "GET, POST, PUT, DELETE, PATCH",
        "Access-Control-Allow-Headers": "Accept, Content-Type, Authorization",
        "Access-Control-Max-Age": "0",
      });
      response.end();
      return;
    }
    const path = new URL(url, "https://x").pathname;
    if (path === "/api/echo") {
      const echoed = { method, host: headers.host, body, cookie: headers.cookie ?? null };
      for (const name of ["accept", "content-type", "authorization"]) echoed[name] = headers[name] ?? null;
      response.writeHead(200, { ...cors, "Content-Type": "application/json", "Retry-After": "120" });
      response.end(JSON.stringify(echoed));
    } else if (path === "/api/busy") {
      response.writeHead(503, { ...cors, "Content-Type": "text/plain" });
      response.end("busy");
    } else if (path === "/api/moved") {
      response.writeHead(302, { ...cors, Location: "/api/echo" });
      response.end();
    } else if (path === "/api/bytes") {
      response.writeHead(200, { ...cors, "Content-Type": "application/octet-stream" });
      response.end(Buffer.from([0xef, 0xbb, 0xbf, 0x61, 0xff, 0xfe, 0x62]));
    } else if (path === "/api/silent") {
      // Never answers; the client gives up.
    } else {
      response.writeHead(404, cors);
      response.end();
    }
  });
}

before(async () => {
  const { key, cert, pin } = certificate();
  fake = createServer({ key, cert }, answer);
  await new Promise((ready) => fake.listen(0, "127.0.0.1", ready));
  const port = fake.address().port;
  site = await serve(pages);
  browser = await launch({
    args: [
      `--host-rules=MAP ${accountHost} 127.0.0.1:${port}, MAP ${telemetryHost} 127.0.0.1:${port}`,
      `--ignore-certificate-errors-spki-list=${pin}`,
    ],
  });
});

after(async () => {
  await browser?.close();
  await site?.close();
  fake?.closeAllConnections();
  await new Promise((done) => (fake ? fake.close(done) : done()));
  if (folder) rmSync(folder, { recursive: true, force: true });
});

async function transportPage() {
  const opened = await openPage(browser, `${site.url}/service-transport.html`);
  await opened.page.locator("body[data-ready=true]").waitFor();
  return opened;
}

const send = (page, ...args) => page.evaluate((values) => window.__service.send(...values), args);
const requestsTo = (path) => seen.filter((entry) => entry.method !== "OPTIONS" && entry.url.startsWith(path));

test("requests reach the service the name picks, with the transport's headers only", async () => {
  const { page, context } = await transportPage();
  await context.addCookies([{ name: "session", value: "x", domain: accountHost, path: "/", secure: true }]);
  const cases = [
    [["login", "/api/echo?a=1", "POST", '{"u":1}', "t"], { method: "POST", host: accountHost, body: '{"u":1}', "content-type": "application/json", authorization: "Bearer t" }],
    [["telemetry", "/api/echo", "PUT", "", ""], { method: "PUT", host: telemetryHost, body: "", "content-type": null, authorization: null }],
    [["login", "/api/echo", "GET"], { method: "GET", host: accountHost, body: "", "content-type": null, authorization: null }],
    [["other", "/api/echo", "PATCH", "{}"], { method: "PATCH", host: telemetryHost, body: "{}", "content-type": "application/json", authorization: null }],
  ];
  for (const [args, expected] of cases) {
    const outcome = await send(page, ...args);
    assert.equal(outcome.ok, true, JSON.stringify(outcome));
    assert.equal(outcome.status, 200);
    assert.equal(outcome.retryAfter, "120", "the exposed Retry-After comes through");
    assert.deepEqual(JSON.parse(outcome.body), { ...expected, accept: "application/json", cookie: null });
  }
  await context.close();
});

test("statuses resolve, a redirect rejects without being followed, and the route is checked first", async () => {
  const { page, context } = await transportPage();
  const busy = await send(page, "login", "/api/busy", "GET");
  assert.deepEqual(busy, { ok: true, status: 503, body: "busy", retryAfter: undefined, hasRetryAfter: false });

  const echoes = requestsTo("/api/echo").length;
  const moved = await send(page, "login", "/api/moved", "GET");
  assert.equal(moved.ok, false);
  assert.equal(moved.name, "TypeError");
  assert.equal(requestsTo("/api/moved").length, 1);
  assert.equal(requestsTo("/api/echo").length, echoes, "the Location is never fetched");

  const before = seen.length;
  for (const path of ["/api", "/api/x?u=https://e", "/api/a\\b", "/api/a\nb"]) {
    assert.deepEqual(await send(page, "login", path, "GET"), { ok: false, name: "Error", message: "INVALID_ROUTE" });
  }
  assert.equal(seen.length, before, "nothing was sent");

  const bytes = await send(page, "telemetry", "/api/bytes", "GET");
  assert.equal(bytes.body, "a\uFFFD\uFFFDb", "the browser drops the byte-order mark and replaces invalid bytes");
  await context.close();
});

test("a caller's signal replaces the time-out; without one telemetry gives up after 5 s", async () => {
  const { page, context } = await transportPage();
  const aborted = await send(page, "login", "/api/silent", "GET", undefined, undefined, 200);
  assert.equal(aborted.ok, false);
  assert.equal(aborted.name, "AbortError", "the caller's own signal ended it");

  const started = Date.now();
  const timedOut = await send(page, "telemetry", "/api/silent", "POST", "{}");
  assert.equal(timedOut.ok, false);
  assert.equal(timedOut.name, "TimeoutError");
  assert.ok(Date.now() - started >= 4_500, "not before the 5 s time-out");
  await context.close();
});
