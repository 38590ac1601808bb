// Helpers for the browser tests: the built front end served from a local
// server with the desktop page's security policy, and Debian's Chromium
// driven through playwright-core.
//
// How a test file gets its server and browser: it calls `browserSuite(folder)`
// once at its top level (or a page's own helper built on it, such as
// `canvasSuite()` in canvas-lib.mjs). Before the file's first test the suite
// serves the folder on a free port of 127.0.0.1 and starts a Chromium of its
// own; after the last test both stop (a `before` of the file itself awaits
// `suite.ready()` before it opens a page). `suite.url` is the server's address,
// `suite.browser` the browser; open pages with `openPage(suite.browser, ...)`.
// Each file thus has a server, a browser and a profile to itself, and the
// files run side by side (scripts/test.sh runs several at a time): never use
// a fixed port or a fixed name in the shared temporary folder (mkdtemp).
import { createReadStream, existsSync, mkdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const ARTIFACTS = join(ROOT, "artifacts");
const require = createRequire(join(ROOT, "frontend/package.json"));
const { chromium } = require("playwright-core");

// The policy the desktop host sends with the page.
export const PAGE_POLICY =
  "default-src 'self'; connect-src 'self' ipc: http: https:; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: http: https:";

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".json": "application/json",
  ".svg": "image/svg+xml",
};

/** Serves a folder on 127.0.0.1; HTML answers carry the page policy. */
export async function serve(folder) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    let file = normalize(join(folder, path));
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    if (!existsSync(file) || statSync(file).isDirectory()) file = join(folder, "index.html");
    if (!existsSync(file)) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
      return;
    }
    const type = TYPES[extname(file)] ?? "application/octet-stream";
    const headers = { "Content-Type": type, "Cache-Control": "no-store" };
    if (type === "text/html") headers["Content-Security-Policy"] = PAGE_POLICY;
    response.writeHead(200, headers);
    createReadStream(file).pipe(response);
  });
  await new Promise((ready) => server.listen(0, "127.0.0.1", ready));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((done) => server.close(done)) };
}

/**
 * Serves the folder and starts Chromium before the tests of a file, and
 * stops both after them. `needs` names a page file that must have been built
 * (a clear error instead of a blank page); `browser` gives launch options, or
 * a function that makes them (it may wait, to start a display for example)
 * when the browser starts. A file's own `before` that needs the page awaits
 * `suite.ready()` first.
 */
export function browserSuite(folder, { needs, browser = {} } = {}) {
  const suite = {
    server: null,
    browser: null,
    get url() {
      return suite.server.url;
    },
  };
  let starting = null;
  // Started once, by whichever comes first: the suite's own `before` or a
  // `before` of the file that awaits `suite.ready()` (hooks of one level do
  // not wait for each other in every Node version).
  suite.ready = () =>
    (starting ??= (async () => {
      if (needs && !existsSync(join(folder, needs))) {
        throw new Error(`${join(folder, needs)} is missing. Build the test pages first: cd frontend && npm run build:test-pages`);
      }
      suite.server = await serve(folder);
      suite.browser = await launch(typeof browser === "function" ? await browser() : browser);
      return suite;
    })());
  before(() => suite.ready());
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}

/** The folder of the test pages (`npm run build:test-pages`). */
export const TEST_PAGES = process.env.TEST_PAGES ?? join(ROOT, "frontend/dist-test");

const BROWSER_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** Starts Chromium; `args` are added to the usual ones. */
export async function launch({ args = [], ...options } = {}) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: [...BROWSER_ARGS, ...args],
    ...options,
  });
}

/** The console errors, policy violations and uncaught errors of the page, gathered as they come. */
export function recordProblems(page) {
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error" || /Content Security Policy|Refused to/.test(message.text())) problems.push(message.text());
  });
  page.on("pageerror", (error) => problems.push(String(error)));
  return problems;
}

/** A new page that records console errors and policy violations. */
export async function openPage(browser, url, { viewport = { width: 1440, height: 900 }, locale = "en-US" } = {}) {
  const context = await browser.newContext({ viewport, locale });
  const page = await context.newPage();
  const problems = recordProblems(page);
  await page.goto(url);
  return { page, context, problems };
}

export async function screenshot(page, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const file = join(ARTIFACTS, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}
