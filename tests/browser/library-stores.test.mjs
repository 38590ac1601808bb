// The local library in Chromium without a stored folder: the origin-private
// folder through the locked store, with the real file system and the real
// Web Locks shared by two tabs of one origin.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { browserSuite, openPage, ROOT } from "./lib.mjs";

const suite = browserSuite(process.env.TEST_PAGES ?? join(ROOT, "frontend/dist-test"));

const call = (page, name, ...args) => page.evaluate(([method, values]) => window.__library[method](...values), [name, args]);

const node = (id, title) =>
  JSON.stringify({ format: "vellicor-node", version: 1, id, title, kind: "io", glyph: "math", color: "#eeb76b", opacity: 1, inputs: [], outputs: [] }, null, 2) + "\n";

async function libraryTab(context) {
  const page = await context.newPage();
  await page.goto(`${suite.url}/library-stores.html`);
  await page.locator("body[data-ready=true]").waitFor();
  await call(page, "open");
  return page;
}

async function firstTab() {
  const opened = await openPage(suite.browser, `${suite.url}/library-stores.html`);
  await opened.page.locator("body[data-ready=true]").waitFor();
  await call(opened.page, "reset");
  await call(opened.page, "open");
  return opened;
}

test("the origin-private library keeps folders and node files and refuses what the other stores refuse", async () => {
  const { page, context, problems } = await firstTab();
  const steps = [
    [{ action: "folder", path: "A/B" }, "ok"],
    [{ action: "write", path: "A/B/a.json", contents: node("a", "Alpha") }, "ok"],
    [{ action: "write", path: "b.json", contents: node("b", "Beta") }, "ok"],
    [{ action: "write", path: "c.json", contents: node("a", "Gamma") }, "节点库已存在同 ID 定义，请刷新后再试。"],
    [{ action: "write", path: "c.json", contents: node("c", " beta") }, "节点库中已有同名节点，请使用其他名称。"],
    [{ action: "write", path: "b.json", contents: node("b", "Beta"), skipExisting: true }, "ok"],
    [{ action: "write", path: "Missing/c.json", contents: node("c", "Gamma") }, "*"],
    [{ action: "write", path: "Basic/c.json", contents: node("c", "Gamma") }, "系统节点分组为只读。"],
    [{ action: "write", path: "a\tb/c.json", contents: node("c", "Gamma") }, "节点库路径包含无效的文件夹或文件名。"],
    [{ action: "erase", path: "b.json" }, "未知的节点库操作。"],
    [{ action: "move", path: "b.json", destination: "A/B/a.json" }, "节点文件已存在 A/B/a.json"],
    [{ action: "replace", path: "A/B/a.json", destination: "A/a.json", contents: node("a", "Alpha 2") }, "ok"],
    [{ action: "replace", path: "b.json", destination: "b.json", contents: node("a", "Beta") }, "待保存节点的库文件已变化，请刷新后再试。"],
    [{ action: "remove-folder", path: "A" }, "*"],
    [{ action: "remove-folder", path: "A/B" }, "ok"],
    [{ action: "move", path: "b.json", destination: "A/b.json" }, "ok"],
  ];
  for (const [request, expected] of steps) {
    const outcome = await call(page, "edit", request);
    if (expected === "*") assert.notEqual(outcome, "ok", JSON.stringify(request));
    else assert.equal(outcome, expected, JSON.stringify(request));
  }
  // Hidden files and files of other kinds are not node files.
  await call(page, "put", ".tmp-1.json", "half");
  await call(page, "put", "A/note.txt", "text");
  assert.deepEqual(await call(page, "scan"), {
    folders: ["A"],
    files: [
      { path: "A/a.json", contents: node("a", "Alpha 2") },
      { path: "A/b.json", contents: node("b", "Beta") },
    ],
    errors: [],
  });
  assert.deepEqual(problems, []);
  await context.close();
});

test("two tabs take turns: an edit waits for the lock the other tab holds, and one id is written once", async () => {
  const { page: first, context, problems } = await firstTab();
  const second = await libraryTab(context);

  await call(first, "holdLock");
  const waiting = call(second, "edit", { action: "write", path: "x1.json", contents: node("x", "X") });
  await first.waitForFunction(async () => (await window.__library.waiting()).includes("vellicor.node-library"));
  assert.deepEqual((await call(first, "scan")).files, []);
  await call(first, "releaseLock");
  assert.equal(await waiting, "ok");

  // The same new id from both tabs at once: the lock lets one check see the other's file.
  for (let round = 2; round < 12; round += 2) {
    const outcomes = await Promise.all([
      call(first, "edit", { action: "write", path: `x${round}.json`, contents: node(`id${round}`, `T${round}`) }),
      call(second, "edit", { action: "write", path: `x${round + 1}.json`, contents: node(`id${round}`, `U${round}`) }),
    ]);
    assert.deepEqual(outcomes.filter((outcome) => outcome === "ok").length, 1, outcomes.join(" / "));
    assert.ok(outcomes.includes("节点库已存在同 ID 定义，请刷新后再试。"), outcomes.join(" / "));
  }
  const catalog = await call(second, "catalog");
  assert.deepEqual(catalog.errors, []);
  assert.equal(catalog.paths.filter((path) => !path.startsWith("Basic/")).length, 6);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the library hook opens the local library at mount and shows each change; the other library waits for a sign-in", async () => {
  const { page, context, problems } = await firstTab();
  await call(page, "put", "A/kept.json", node("kept", "Kept"));
  await page.goto(`${suite.url}/library-hook.html`);
  const local = page.locator("#local");
  await page.locator("#local[data-ready=true]").waitFor();
  assert.deepEqual(await local.locator("li").allTextContents(), ["A/kept.json"]);

  const hook = (method, ...args) => page.evaluate(([name, values]) => window.__hook[name](...values), [method, args]);
  assert.equal(await hook("change", "local", [{ action: "folder", path: "B" }, { action: "write", path: "B/new.json", contents: node("new", "New") }]), "ok");
  assert.deepEqual(await local.locator("li").allTextContents(), ["A/kept.json", "B/new.json"]);
  assert.equal(await hook("change", "local", [{ action: "write", path: "C/x.json", contents: node("kept", "Again") }]), "节点库已存在同 ID 定义，请刷新后再试。");
  assert.equal(await local.getAttribute("data-error"), "节点库已存在同 ID 定义，请刷新后再试。");
  assert.equal(await local.getAttribute("data-ready"), "true");

  assert.equal(await hook("reload", "cloud"), "请先登录云端。");
  assert.equal(await hook("change", "cloud", []), "请先打开节点库目录。");
  assert.equal(await page.locator("#cloud").getAttribute("data-ready"), "false");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a folder an earlier session kept, whose permission stands, is the library in place of the private one", async () => {
  const { page, context, problems } = await firstTab();
  await call(page, "storeFolder", "picked");
  await call(page, "open");
  assert.equal(await call(page, "edit", { action: "write", path: "p.json", contents: node("p", "Picked") }), "ok");
  assert.equal(await call(page, "edit", { action: "folder", path: "Sub" }), "ok");
  assert.deepEqual(await call(page, "list", "picked"), ["Sub", "p.json"]);
  assert.deepEqual(await call(page, "list", "node-library"), []);
  assert.deepEqual((await call(page, "catalog")).folders, ["Basic", "Sub"]);
  assert.deepEqual(problems, []);
  await context.close();
});
