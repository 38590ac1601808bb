// Helpers of the media browser tests: the application page opened with a
// project of image and comment nodes as its draft, in browser mode or with a
// stand-in desktop host that records every command and answers from a table
// the test fills in.
import { recordProblems } from "./lib.mjs";
import { PNG_BYTES, projectText } from "./media-fixtures.mjs";

export { PNG_BYTES, port, task } from "./media-fixtures.mjs";

export const projectDraft = (nodes, edges = [], name = "Media") => JSON.stringify({ dirty: true, contents: projectText(nodes, edges, name) });

/**
 * Opens the application with the project as its draft. With `desktop` the
 * page believes it runs in the host: `window.__host.calls` lists the
 * commands, `window.__host.replies[command]` answers them ({ bytes } for a
 * binary reply of the PNG fixture, { error } for a failure, { value }, or
 * { pending: true } for an answer that never comes, { deferred: true } for
 * one the test gives later through `window.__host.waiting[command](value)`).
 * The PNG export's save dialog shown alone is the command
 * "save_canvas_png:choose", which answers the choice "chosen" unless told
 * otherwise; "save_canvas_png" is then the picture sent there.
 */
export async function openMediaApp(browser, url, { nodes, edges, language = "en", desktop = false, viewport = { width: 1440, height: 900 } }) {
  const context = await browser.newContext({ viewport, locale: "en-US", acceptDownloads: true });
  await context.route("**/vellicor.png", (route) => route.fulfill({ body: PNG_BYTES, contentType: "image/png" }));
  await context.addInitScript(
    ({ language, desktop, draft, png }) => {
      if (!sessionStorage.getItem("test-seeded")) {
        sessionStorage.setItem("test-seeded", "1");
        localStorage.setItem("vellicor.language", language);
        localStorage.setItem("vellicor.workspace.v1", draft);
      }
      // Object URLs the page holds: made and not yet revoked.
      const live = new Set();
      const create = URL.createObjectURL.bind(URL);
      const revoke = URL.revokeObjectURL.bind(URL);
      URL.createObjectURL = (block) => {
        const made = create(block);
        live.add(made);
        return made;
      };
      URL.revokeObjectURL = (made) => {
        live.delete(made);
        revoke(made);
      };
      window.__liveObjectUrls = live;
      if (!desktop) return;
      const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
      const host = { calls: [], replies: {}, waiting: {} };
      window.__host = host;
      window.__VELLICOR_DESKTOP__ = true;
      window.__VELLICOR_HOST__ = {
        windowLabel: "main",
        invoke(command, args) {
          const body = args instanceof Uint8Array || args instanceof ArrayBuffer ? new Uint8Array(args) : args;
          // The PNG export's save dialog shown alone, before its picture, goes by a name of its own.
          if (command === "save_canvas_png" && new TextDecoder().decode(body.subarray(0, body.indexOf(10))).includes('"choose":true')) {
            command = "save_canvas_png:choose";
            host.replies[command] ??= { value: { choice: "chosen" } };
          }
          host.calls.push({ command, args: body });
          const reply = host.replies[command];
          if (!reply) return Promise.reject("Command " + command + " not found");
          if (reply.pending) return new Promise(() => {});
          if (reply.deferred) return new Promise((resolve) => (host.waiting[command] = resolve));
          if (reply.error !== undefined) return Promise.reject(reply.error);
          if (reply.bytes) return Promise.resolve(bytes.slice().buffer);
          return Promise.resolve(reply.value);
        },
      };
    },
    { language, desktop, draft: projectDraft(nodes, edges), png: PNG_BYTES.toString("base64") },
  );
  const page = await context.newPage();
  const problems = recordProblems(page);
  await page.goto(url);
  await page.locator(".editor").waitFor();
  return { page, context, problems };
}

export const hostCalls = (page, command) =>
  page.evaluate((name) => window.__host.calls.filter((call) => call.command === name).map((call) => call.args), command);
export const setReply = (page, command, reply) => page.evaluate(([name, value]) => (window.__host.replies[name] = value), [command, reply]);
export const liveObjectUrls = (page) => page.evaluate(() => window.__liveObjectUrls.size);
export const toastText = (page) => page.locator(".toast").innerText();
export const storedImage = (page, id) =>
  page.evaluate((nodeId) => {
    const draft = JSON.parse(localStorage.getItem("vellicor.workspace.v1"));
    return JSON.parse(draft.contents).nodes.find((node) => node.id === nodeId).data.image;
  }, id);


/** Opens a project through the file menu from the stand-in desktop host, as the file at `path`. */
export async function openDesktopProject(page, nodes, { edges = [], path = "/work/plans/media.vellicor", name = "Media", extra = {} } = {}) {
  await setReply(page, "open_project", { value: { contents: projectText(nodes, edges, name, extra), path } });
  await page.locator(".file-actions > .icon-button").click();
  await page.getByRole("menuitem", { name: /^Open$|^打开$/ }).click();
  await page.getByRole("button", { name: /Open local project|打开本地项目/ }).click();
  // The page's unsaved draft is unsaved work: opening over it asks first.
  const viewport = page.locator(".react-flow__viewport");
  const carryOn = page.getByRole("dialog").getByRole("button", { name: /^Continue$|^继续$/ });
  await viewport.or(carryOn).first().waitFor();
  if (await carryOn.isVisible()) await carryOn.click();
  await viewport.waitFor();
}
