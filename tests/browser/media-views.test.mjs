// Pictures and links in the application, in Chromium: image nodes showing
// linked, embedded and picked pictures, the inspector's image editor, and
// comment links, both in browser mode and with a stand-in desktop host.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite, screenshot } from "./lib.mjs";
import { APP_PAGE, frames, node } from "./app-lib.mjs";
import { PNG_BYTES, hostCalls, liveObjectUrls, openDesktopProject, openMediaApp, setReply, storedImage, task, toastText } from "./media-lib.mjs";

const suite = browserSuite(APP_PAGE);

const imageNode = (id, image, position = { x: 0, y: 0 }) =>
  task(id, { kind: "image", glyph: "image", ...(image ? { image } : {}), imageSize: { width: 260, height: 200 } }, position);
const commentNode = (id, note, position = { x: 0, y: 0 }) => task(id, { kind: "comment", note, commentSize: { width: 360, height: 160 } }, position);

/** Whether the node shows a decoded picture. */
const showsPicture = (page, id) =>
  node(page, id)
    .locator(".image-node-body img")
    .evaluate((image) => image.complete && image.naturalWidth > 0)
    .catch(() => false);
const placeholder = (page, id) => node(page, id).locator(".image-node-body .image-placeholder").innerText();

async function select(page, id) {
  await node(page, id).locator(".task-heading").click();
  await page.locator(".image-editor").waitFor();
}

const editor = (page) => page.locator(".image-editor");
const pathField = (page) => editor(page).getByLabel("Image path");
const embedButton = (page) => editor(page).getByRole("button", { name: "Embed image in project" });

test("in a browser a linked local picture waits for a picked file; picking one shows it, embedding and unembedding store the image's keys", async () => {
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", {
    nodes: [imageNode("pic", { mode: "link", path: "pics/a.png" }), imageNode("none", undefined, { x: 400, y: 0 })],
  });
  await node(page, "pic").waitFor();
  assert.equal(await placeholder(page, "pic"), "Choose a local image in Properties to preview it");
  assert.equal(await placeholder(page, "none"), "Add an image in the properties panel");

  await select(page, "pic");
  assert.equal(await pathField(page).inputValue(), "pics/a.png");
  assert.equal(await editor(page).locator(".image-editor-status").innerText(), "Only the image link is saved");
  await editor(page).locator("input[type=file]").setInputFiles({ name: "shot.png", mimeType: "image/png", buffer: PNG_BYTES });
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="pic"] .image-node-body img')?.complete);
  assert.equal(await showsPicture(page, "pic"), true);
  // The picked file is bound under the path in the field, which the node keeps.
  assert.deepEqual(await storedImage(page, "pic"), { mode: "link", path: "pics/a.png" });
  // Another picture for another path takes the place of the first, whose object URL goes.
  await pathField(page).fill("pics/b.png");
  await editor(page).locator("input[type=file]").setInputFiles({ name: "other.png", mimeType: "image/png", buffer: PNG_BYTES });
  await page.waitForFunction(() => JSON.parse(JSON.parse(localStorage.getItem("vellicor.workspace.v1")).contents).nodes[0].data.image.path === "pics/b.png");
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="pic"] .image-node-body img')?.complete);
  assert.equal(await liveObjectUrls(page), 1);
  await pathField(page).fill("pics/a.png");
  await pathField(page).press("Enter");
  await page.waitForFunction(() => JSON.parse(JSON.parse(localStorage.getItem("vellicor.workspace.v1")).contents).nodes[0].data.image.path === "pics/a.png");
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="pic"] .image-node-body img')?.complete);
  assert.equal(await liveObjectUrls(page), 1);

  await embedButton(page).click();
  await page.waitForFunction(() => JSON.parse(JSON.parse(localStorage.getItem("vellicor.workspace.v1")).contents).nodes[0].data.image.mode === "embedded");
  const embedded = await storedImage(page, "pic");
  assert.deepEqual(Object.keys(embedded), ["mode", "name", "mimeType", "data", "path"]);
  assert.deepEqual({ ...embedded, data: undefined }, { mode: "embedded", name: "a.png", mimeType: "image/png", data: undefined, path: "pics/a.png" });
  assert.equal(Buffer.from(embedded.data, "base64").equals(PNG_BYTES), true);
  assert.equal(await embedButton(page).getAttribute("aria-pressed"), "true");
  assert.equal(await editor(page).locator(".image-editor-status").innerText(), "Embedded a.png");
  assert.equal(await showsPicture(page, "pic"), true);
  await screenshot(page, "media-embedded-en");

  await embedButton(page).click();
  await page.waitForFunction(() => JSON.parse(JSON.parse(localStorage.getItem("vellicor.workspace.v1")).contents).nodes[0].data.image.mode === "link");
  assert.deepEqual(await storedImage(page, "pic"), { mode: "link", path: "pics/a.png" });

  // The object URL of the shown file goes when the picture is cleared.
  assert.equal(await liveObjectUrls(page), 1);
  await editor(page).getByRole("button", { name: "Clear image" }).click();
  await node(page, "pic").locator(".image-placeholder").waitFor();
  assert.equal(await placeholder(page, "pic"), "Add an image in the properties panel");
  await page.waitForFunction(() => !("image" in JSON.parse(JSON.parse(localStorage.getItem("vellicor.workspace.v1")).contents).nodes[0].data));
  assert.equal(await liveObjectUrls(page), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the image editor refuses what is not an image address, an unsupported picked file, and unembedding without a link", async () => {
  const { page, context } = await openMediaApp(suite.browser, suite.url + "/", {
    nodes: [imageNode("pic", { mode: "embedded", name: "a.png", mimeType: "image/png", data: PNG_BYTES.toString("base64") })],
  });
  await node(page, "pic").waitFor();
  assert.equal(await showsPicture(page, "pic"), true);
  await select(page, "pic");
  const cases = [
    [async () => {
      await pathField(page).fill("mailto:x");
      await pathField(page).press("Enter");
    }, "Enter a local path, a shared path, or an HTTP/HTTPS image address."],
    [() => editor(page).locator("input[type=file]").setInputFiles({ name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("x") }), "Select a supported image file."],
    [async () => {
      await pathField(page).fill("");
      await embedButton(page).click();
    }, "Enter an image link before removing the embedded copy."],
    [async () => {
      await pathField(page).fill("empty.png");
      await editor(page).locator("input[type=file]").setInputFiles({ name: "empty.png", mimeType: "image/png", buffer: Buffer.alloc(0) });
    }, "The image is empty or its format is unsupported."],
  ];
  for (const [act, message] of cases) {
    await act();
    await page.locator(".toast").waitFor();
    assert.equal(await toastText(page), message);
    await page.locator(".toast").getByRole("button").click();
  }
  assert.equal((await storedImage(page, "pic")).mode, "embedded");
  await context.close();
});

test("comment links: web links open in a new tab in a browser, file links tell the user to use the desktop", async () => {
  const note = "See [the plan](https://example.com/plan) or [notes](docs/notes.txt). Mail mailto:a@b.org.";
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { nodes: [commentNode("c", note)] });
  const links = node(page, "c").locator(".comment-link");
  await links.first().waitFor();
  assert.deepEqual(await links.allInnerTexts(), ["the plan", "notes", "mailto:a@b.org"]);
  assert.equal(await node(page, "c").locator(".comment-text").innerText(), "See the plan or notes. Mail mailto:a@b.org.");
  assert.deepEqual(
    await links.evaluateAll((items) => items.map((a) => [a.getAttribute("href"), a.getAttribute("title"), a.target, a.rel, a.getAttribute("role"), a.tabIndex])),
    [
      ["https://example.com/plan", "https://example.com/plan", "_blank", "noopener noreferrer", null, 0],
      [null, "docs/notes.txt", "_blank", "noopener noreferrer", "link", 0],
      ["mailto:a@b.org", "mailto:a@b.org", "_blank", "noopener noreferrer", null, 0],
    ],
  );
  await context.route("https://example.com/**", (route) => route.fulfill({ body: "<p>plan</p>", contentType: "text/html" }));
  const [popup] = await Promise.all([context.waitForEvent("page"), links.nth(0).click()]);
  await popup.waitForLoadState();
  assert.equal(popup.url(), "https://example.com/plan");
  await popup.close();
  // The click does not reach the node: it stays unselected.
  assert.equal(await node(page, "c").getAttribute("class").then((name) => name.includes("selected")), false);

  await links.nth(1).focus();
  await page.keyboard.press("Enter");
  await page.locator(".toast").waitFor();
  assert.equal(await toastText(page), "Use the desktop client to open local file links.");
  // A double click on a link does not open the note's editor.
  await links.nth(1).dblclick();
  assert.equal(await node(page, "c").locator(".inline-note").count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("on the desktop the host reads linked pictures, its failures show in the node, and links open through it without leaving the page", async () => {
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [] });
  await context.route("https://img.example.com/**", (route) => route.fulfill({ status: 404, body: "" }));
  await setReply(page, "read_image_path", { bytes: true });
  await openDesktopProject(page, [
    imageNode("abs", { mode: "link", path: "/home/u/a.png" }),
    imageNode("web", { mode: "link", path: "https://img.example.com/missing.png" }, { x: 600, y: 0 }),
    commentNode("c", "Open https://Example.COM and [run](run.sh).", { x: 0, y: 300 }),
  ]);
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="abs"] img')?.complete);
  assert.equal(await showsPicture(page, "abs"), true);
  await node(page, "web").locator(".image-placeholder").waitFor();
  assert.equal(await placeholder(page, "web"), "Unable to display image");
  // One part: the picture is smaller than the most the page asks for at once.
  assert.deepEqual(await hostCalls(page, "read_image_path"), [
    { target: "/home/u/a.png", projectPath: "/work/plans/media.vellicor", offset: 0, length: 2 << 20 },
  ]);

  await setReply(page, "open_comment_link", { error: "链接不能直接运行程序、脚本或快捷方式。" });
  const links = node(page, "c").locator(".comment-link");
  await links.nth(0).click();
  await links.nth(1).click();
  await page.locator(".toast").waitFor();
  assert.equal(await toastText(page), "Links cannot run programs, scripts, or shortcuts directly.");
  assert.deepEqual(await hostCalls(page, "open_comment_link"), [
    { target: "https://example.com/", projectPath: "/work/plans/media.vellicor" },
    { target: "run.sh", projectPath: "/work/plans/media.vellicor" },
  ]);
  assert.equal(context.pages().length, 1);
  assert.ok(page.url().startsWith(suite.url));
  assert.deepEqual(problems.filter((text) => !/404/.test(text)), []);
  await context.close();
});

test("on the desktop a host failure shows in the image node, and the editor chooses and embeds through the host", async () => {
  const { page, context } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [], language: "zh-CN" });
  await setReply(page, "read_image_path", { error: "相对路径需要已打开或已保存的本地项目。" });
  await openDesktopProject(page, [imageNode("rel", { mode: "link", path: "shots/a.png" })]);
  await node(page, "rel").locator(".image-placeholder").waitFor();
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="rel"] .image-placeholder')?.textContent !== "正在加载图片…");
  assert.equal(await placeholder(page, "rel"), "相对路径需要已打开或已保存的本地项目。");

  await setReply(page, "read_image_path", { bytes: true });
  await setReply(page, "choose_image_path", { value: "/home/u/picked.png" });
  await node(page, "rel").locator(".task-heading").click();
  await page.locator(".image-editor").getByRole("button", { name: "选择本地图片" }).click();
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="rel"] img')?.complete);
  assert.equal(await showsPicture(page, "rel"), true);
  assert.deepEqual(await hostCalls(page, "choose_image_path"), [{ language: "zh-CN" }]);
  await page.locator(".image-editor").getByRole("button", { name: "嵌入图片到项目" }).click();
  await page.locator(".image-editor-status").filter({ hasText: "已嵌入 picked.png" }).waitFor();
  await screenshot(page, "media-editor-zh");
  await context.close();
});

test("the image editor runs one operation at a time, and another node's picture drops the running one", async () => {
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [] });
  await setReply(page, "read_image_path", { bytes: true });
  await setReply(page, "choose_image_path", { deferred: true });
  await openDesktopProject(page, [imageNode("a", { mode: "link", path: "/p/x.png" }), imageNode("b", undefined, { x: 400, y: 0 })]);
  await select(page, "a");
  const choose = editor(page).getByRole("button", { name: "Choose local image" });
  await choose.click();
  // Busy: every control waits.
  for (const control of [choose, pathField(page), editor(page).getByRole("button", { name: "Use link" }), embedButton(page)]) assert.equal(await control.isDisabled(), true);
  await select(page, "b");
  assert.equal(await choose.isEnabled(), true);
  await page.evaluate(() => window.__host.waiting.choose_image_path("/p/late.png"));
  await frames(page);
  await frames(page);
  // The late answer changes neither node.
  assert.equal(await pathField(page).inputValue(), "");
  assert.equal(await placeholder(page, "b"), "Add an image in the properties panel");
  await select(page, "a");
  assert.equal(await pathField(page).inputValue(), "/p/x.png");
  assert.deepEqual((await hostCalls(page, "read_image_path")).map((args) => args.target), ["/p/x.png"]);
  assert.equal((await hostCalls(page, "choose_image_path")).length, 1);
  assert.deepEqual(problems, []);
  await context.close();
});
