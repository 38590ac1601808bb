// A local web server for the benchmarks that run built test pages in a
// browser: it serves the page folder with the pages' content policy, and
// takes the figures a page posts to /__bench/result.
import { createReadStream, existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../../", import.meta.url));
const { PAGE_POLICY } = await import(join(root, "tests/browser/lib.mjs"));
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".json": "application/json", ".svg": "image/svg+xml", ".png": "image/png" };

/**
 * Serves `pages` on a free local port. `scripts` maps extra paths to the
 * JavaScript served there, `files` (read at each request, so it may change)
 * extra paths to other texts, and `htmlTail` is put before every page's
 * </body>. `figures(what, ms)` waits for the next figures a page posts (one
 * page at a time); what a page posts to /__bench/progress goes to `onProgress`.
 */
export async function startPageServer(pages, { scripts = {}, files = {}, htmlTail = "", onProgress = () => {} } = {}) {
  let pending;
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (request.method === "POST" && path === "/__bench/result") {
      let body = "";
      request.on("data", (chunk) => (body += chunk));
      request.on("end", () => {
        response.end("ok");
        pending?.(JSON.parse(body));
      });
      return;
    }
    if (request.method === "POST" && path === "/__bench/progress") {
      let body = "";
      request.on("data", (chunk) => (body += chunk));
      request.on("end", () => {
        response.end("ok");
        onProgress(body);
      });
      return;
    }
    if (Object.hasOwn(files, path)) {
      response.writeHead(200, { "Content-Type": "application/octet-stream", "Cache-Control": "no-store" }).end(files[path]);
      return;
    }
    if (Object.hasOwn(scripts, path)) {
      response.writeHead(200, { "Content-Type": "text/javascript", "Cache-Control": "no-store" }).end(scripts[path]);
      return;
    }
    const file = normalize(join(pages, path));
    if (!file.startsWith(pages) || !existsSync(file) || statSync(file).isDirectory()) {
      response.writeHead(404).end("not found");
      return;
    }
    const type = types[extname(file)] ?? "application/octet-stream";
    const headers = { "Content-Type": type, "Cache-Control": "no-store" };
    if (type === "text/html") {
      headers["Content-Security-Policy"] = PAGE_POLICY;
      if (htmlTail) {
        response.writeHead(200, headers).end(readFileSync(file, "utf8").replace("</body>", `${htmlTail}</body>`));
        return;
      }
    }
    response.writeHead(200, headers);
    createReadStream(file).pipe(response);
  });
  await new Promise((ready) => server.listen(0, "127.0.0.1", ready));

  /** The next figures a page posts; fails after `ms` with none from `what`. */
  function figures(what, ms) {
    let timer;
    const result = new Promise((resolve, reject) => {
      pending = resolve;
      timer = setTimeout(() => reject(new Error(`no figures from ${what} within ${ms / 60000} minutes`)), ms);
    });
    // The timer would keep the benchmark running after its last page.
    return result.finally(() => {
      clearTimeout(timer);
      pending = undefined;
    });
  }

  return { origin: `http://127.0.0.1:${server.address().port}`, figures, close: () => server.close() };
}
