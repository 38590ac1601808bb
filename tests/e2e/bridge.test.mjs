// The page's bridge to the host, exercised from a page inside the real web
// view: command names and arguments, replies and failures, the page's
// security policy, navigation rules and storage that outlives the process.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { execFile } from "node:child_process";
import { promisify } from "node:util";

import { Editor, openTimes, ROOT, sandbox, steps, waitFor, waitForReady } from "./lib.mjs";

const run = promisify(execFile);

const PROJECT = JSON.stringify(
  { nodes: [], edges: [], format: "vellicor", version: 1, name: "Plan", templates: [], libraryGroups: [], customColors: [], canvases: [] },
  null,
  2,
);

describe("bridge", () => {
  let box;
  let editor;
  let server;
  let serverUrl;

  before(async () => {
    box = sandbox("bridge");
    editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
    await waitForReady(box.automation);
    const png = readFileSync(join(ROOT, "frontend/public/vellicor.png"));
    server = createServer((request, response) => {
      response.writeHead(200, { "Content-Type": request.url.endsWith(".png") ? "image/png" : "text/plain" });
      response.end(request.url.endsWith(".png") ? png : "plain text");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    serverUrl = `http://127.0.0.1:${server.address().port}`;
  });

  after(async () => {
    server?.close();
    if (editor) await editor.close();
  });

  test("names match exactly; anything else is not found", async () => {
    const names = ["Save_project", "save_project ", "save_projec", "save_projectx", "", "automation_Ready"];
    const results = await steps(box.automation, names.map((command) => ({ command, args: { path: "/x", contents: "{}" } })));
    results.forEach((result, i) => assert.deepEqual(result, { ok: false, error: `Command ${names[i]} not found` }));
  });

  test("arguments are decoded before any work, with texts that name the key and the command", async () => {
    const results = await steps(box.automation, [
      { command: "save_project", args: { path: join(box.dir, "never.vellicor") } },
      { command: "open_recent_project", args: { path: 5 } },
      { command: "open_project", args: { language: 5 } },
      { command: "library_edit", args: { action: "add", path: "a", skipExisting: "yes" } },
      { command: "telemetry_remove", args: { ids: ["a", 2] } },
    ]);
    assert.deepEqual(results[0], {
      ok: false,
      error: "invalid args `contents` for command `save_project`: command save_project missing required key contents",
    });
    assert.match(results[1].error, /^invalid args `path` for command `open_recent_project`: invalid type: integer `5`, expected a string$/);
    assert.match(results[2].error, /^invalid args `language` for command `open_project`: /);
    assert.match(results[3].error, /^invalid args `skipExisting` for command `library_edit`: invalid type: string "yes", expected a boolean$/);
    assert.match(results[4].error, /^invalid args `ids` for command `telemetry_remove`: /);
  });

  test("the PNG export refuses a body that is not export data", async () => {
    const results = await steps(box.automation, [
      { command: "save_canvas_png", bytes: [1, 2, 3] },
      { command: "save_canvas_png", text: '{"filename":"a.png"}\n\x89PNG' },
    ]);
    assert.deepEqual(results[0], { ok: false, error: "Invalid PNG export data." });
    assert.deepEqual(results[1], { ok: false, error: "Invalid PNG export data." });
  });

  test("the node library lives in the home's library folder and keeps out-of-library paths out", async () => {
    const node = JSON.stringify({ format: "vellicor-node", version: 1, id: "n1", title: "P1", kind: "io" });
    const results = await steps(box.automation, [
      { command: "library_edit", args: { action: "folder", path: "A/B" } },
      { command: "library_edit", args: { action: "write", path: "A/B/n1.json", contents: node } },
      { command: "library_edit", args: { action: "write", path: "../n2.json", contents: node } },
      { command: "library_edit", args: { action: "write", path: "n3.json", contents: node } },
      { command: "library_list" },
      { command: "library_cache_account", args: { key: "../../etc/x", contents: "{}" } },
      { command: "library_cache_account", args: { key: "ab".repeat(32), contents: "{\"revision\":1}" } },
    ]);
    assert.deepEqual(results.slice(0, 4), [
      { ok: true, value: null },
      { ok: true, value: null },
      { ok: false, error: "节点库路径包含无效的文件夹或文件名。" },
      { ok: false, error: "节点库已存在同 ID 定义，请刷新后再试。" },
    ]);
    const library = join(box.home, ".vellicor/node-library");
    assert.equal(readFileSync(join(library, "A/B/n1.json"), "utf8"), node);
    assert.deepEqual(results[4], {
      ok: true,
      value: { errors: [], files: [{ contents: node, path: "A/B/n1.json" }], folders: ["A", "A/B"] },
    });
    assert.deepEqual(Object.keys(results[4].value), ["errors", "files", "folders"]);
    assert.deepEqual(results[5], { ok: false, error: "云端节点库账号标识无效。" });
    assert.deepEqual(results[6], { ok: true, value: null });
    assert.equal(readFileSync(join(box.home, ".vellicor/cloud-libraries", "ab".repeat(32) + ".json"), "utf8"), '{"revision":1}');
  });

  test("bodies: an unknown command's is never taken in, and each command's is bounded", async () => {
    const MiB = 2 ** 20;
    const peak = () => Number(/^VmHWM:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${editor.pid}/status`, "utf8"))[1]) * 1024;
    const tooLarge = (command, limit) => `命令内容过大：${command} > ${limit} B`;
    const before = peak();
    const refused = await steps(
      box.automation,
      [
        { command: "made_up_command", zeros: 256 * MiB },
        { command: "plugin:window|close", zeros: 256 * MiB },
        { command: "save_canvas_png", zeros: 72 * MiB + 1024 + 1 },
        { command: "open_recent_project", args: {}, filler: { key: "path", length: 8 * MiB } },
      ],
      { timeout: 120000 },
    );
    assert.deepEqual(refused, [
      { ok: false, error: "Command made_up_command not found" },
      { ok: false, error: "plugin:window|close not allowed: the page holds no permission for this command" },
      { ok: false, error: tooLarge("save_canvas_png", 72 * MiB + 1024) },
      { ok: false, error: tooLarge("open_recent_project", 8 * MiB) },
    ]);
    const grown = peak() - before;
    assert.ok(grown < 64 * MiB, `the host's peak memory grew by ${Math.round(grown / MiB)} MiB`);

    // The host keeps to the bounds itself, whatever sends the command.
    const direct = await steps(box.automation, [
      { probe: "direct-post", name: "open_recent_project", zeros: 8 * MiB + 1 },
      { probe: "direct-post", name: "made_up_command", zeros: 8 * MiB },
      { probe: "direct-post", name: "save_canvas_png", query: `?body-length=${72 * MiB + 1024 + 1}` },
      { probe: "direct-post", name: "save_canvas_png", query: `?body-length=${72 * MiB + 1024}` },
      { probe: "direct-post", name: "save_canvas_png", query: "?body-length=-1" },
      { probe: "direct-post", name: "made_up_command", query: "?body-length=1" },
    ]);
    assert.deepEqual(
      direct.map((result) => result.value),
      [
        { status: 413, text: tooLarge("open_recent_project", 8 * MiB) },
        { status: 400, text: "Command made_up_command not found" },
        { status: 413, text: tooLarge("save_canvas_png", 72 * MiB + 1024) },
        { status: 204, text: "" },
        { status: 400, text: "命令请求无效。" },
        { status: 400, text: "Command made_up_command not found" },
      ],
    );

    // A body right at the bound reaches the command.
    const atBound = await steps(box.automation, [{ command: "save_canvas_png", zeros: 72 * MiB + 1024 }], { timeout: 120000 });
    assert.deepEqual(atBound, [{ ok: false, error: "Invalid PNG export data." }]);
  });

  test("a project opens with its byte-order marks and saves byte for byte over the same file", async () => {
    const path = join(box.dir, "plan.vellicor");
    const withMarks = "\uFEFF\uFEFF  " + PROJECT;
    writeFileSync(path, withMarks);
    const before = statSync(path);
    const edited = PROJECT.replace('"Plan"', '"Plan 2 计划"');
    const results = await steps(box.automation, [
      { command: "open_recent_project", args: { path } },
      { command: "save_project", args: { path, contents: edited } },
      { command: "save_project", args: { path, contents: edited.replace('"vellicor"', '"vellicor-node"') } },
      { command: "open_recent_project", args: { path: "relative/plan.vellicor" } },
      { command: "open_recent_project", args: { path: join(box.dir, "gone.vellicor") } },
    ]);
    assert.deepEqual(results[0], { ok: true, value: { contents: withMarks, path } });
    assert.deepEqual(Object.keys(results[0].value), ["contents", "path"]);
    assert.deepEqual(results[1], { ok: true, value: null });
    assert.equal(readFileSync(path, "utf8"), edited);
    assert.notEqual(statSync(path).ino, before.ino, "the file is replaced, not written in place");
    assert.deepEqual(results[2], { ok: false, error: "文件不是 Vellicor 项目。" });
    assert.equal(readFileSync(path, "utf8"), edited);
    assert.deepEqual(results[3], { ok: false, error: "项目路径必须为绝对路径。" });
    assert.match(results[4].error, /^无法定位项目文件：.* \(os error 2\)$/);
  });

  test("a body in parts: the command runs once, on all of it in order; one given up, cut short or refused runs nothing and leaves the file as it was", async () => {
    const MiB = 2 ** 20;
    const path = join(box.dir, "parts.vellicor");
    writeFileSync(path, PROJECT);
    const header = JSON.stringify({ path }) + "\n";
    const edited = PROJECT.replace('"Plan"', '"计划 😀 in parts"');
    // Cut between characters, as the page's parts always are.
    const at = edited.indexOf("😀");
    const parts = [header + edited.slice(0, 20), edited.slice(20, at), edited.slice(at, at + 2)];
    const rest = edited.slice(at + 2);

    const given = await steps(box.automation, [
      { probe: "command-in-parts", name: "save_project", parts, drop: true },
      { probe: "command-in-parts", name: "save_project", parts: [header + PROJECT.replace('"vellicor"', '"vellicor-node"')] },
    ]);
    assert.deepEqual(given, [
      { ok: true, value: "dropped" },
      { ok: false, error: "文件不是 Vellicor 项目。" },
    ]);
    assert.equal(readFileSync(path, "utf8"), PROJECT);

    // Straight to the host: a last piece after its upload was given up, or
    // one that counts a part that never came, runs nothing.
    const post = (query, text) => ({ probe: "direct-post", name: "save_project", query, text });
    const direct = await steps(box.automation, [
      post("?part=gone&index=0", parts[0]),
      post("?drop=gone"),
      post("?parts=gone&count=1", edited.slice(20)),
      post("?part=short&index=0", parts[0]),
      post("?part=short&index=2", parts[2]),
      post("?parts=short&count=3", rest),
      post("?part=../x&index=0", parts[0]),
      { probe: "direct-post", name: "save_canvas_png", query: "?part=big&index=0", zeros: 40 * MiB },
      { probe: "direct-post", name: "save_canvas_png", query: "?part=big&index=1", zeros: 40 * MiB },
      { probe: "direct-post", name: "save_canvas_png", query: "?parts=big&count=2" },
    ], { timeout: 120000 });
    assert.deepEqual(
      direct.map((result) => result.value),
      [
        { status: 204, text: "" },
        { status: 204, text: "" },
        { status: 400, text: "命令请求无效。" },
        { status: 204, text: "" },
        { status: 204, text: "" },
        { status: 400, text: "命令请求无效。" },
        { status: 400, text: "命令请求无效。" },
        { status: 204, text: "" },
        { status: 413, text: `命令内容过大：save_canvas_png > ${72 * MiB + 1024} B` },
        { status: 400, text: "命令请求无效。" },
      ],
    );
    assert.equal(readFileSync(path, "utf8"), PROJECT);

    const [saved] = await steps(box.automation, [{ probe: "command-in-parts", name: "save_project", parts, last: rest }]);
    assert.deepEqual(saved, { ok: true, value: null });
    assert.equal(readFileSync(path, "utf8"), edited);
  });

  test("a project file past the host's limits is refused on opening and on saving with a message that names the fault", async () => {
    const path = join(box.dir, "limits.vellicor");
    writeFileSync(path, PROJECT);
    const withExtra = (extra) => PROJECT.replace('"nodes": []', `"extra": ${extra},\n  "nodes": []`);
    const deep = withExtra("[".repeat(127) + "]".repeat(127));
    const texts = [
      [deep, "项目文件的嵌套超过 127 层。"],
      [withExtra('"\\ud800"'), "项目中有文本含不成对的 Unicode 代理字符。"],
      [withExtra("1e400"), "项目中有数字超出可保存的范围。"],
    ];
    const results = await steps(box.automation, texts.map(([contents]) => ({ command: "save_project", args: { path, contents } })));
    results.forEach((result, i) => assert.deepEqual(result, { ok: false, error: texts[i][1] }));
    assert.equal(readFileSync(path, "utf8"), PROJECT);

    writeFileSync(path, deep);
    const [opened] = await steps(box.automation, [{ command: "open_recent_project", args: { path } }]);
    assert.deepEqual(opened, { ok: false, error: "项目文件的嵌套超过 127 层。" });
  });

  test("automation replies are checked before any file is touched", async () => {
    const results = await steps(box.automation, [
      { command: "automation_finish", args: { requestId: "not-an-id", result: 1 } },
      { command: "automation_finish", args: { requestId: "00000000-0000-0000-0000-000000000000", result: 1 } },
      { command: "automation_finish", args: { result: 1 } },
      { command: "automation_ready" },
    ]);
    assert.deepEqual(results[0], { ok: false, error: "自动化请求标识无效。" });
    assert.deepEqual(results[1], { ok: false, error: "自动化请求不存在。" });
    assert.match(results[2].error, /^invalid args `requestId` for command `automation_finish`: /);
    assert.deepEqual(results[3], { ok: true, value: true });
  });

  test("shell commands: the full-screen switch only, and it switches the window both ways", async () => {
    const refused = await steps(box.automation, [
      { command: "plugin:window|set_title", args: { label: "main", value: "x" } },
      { command: "plugin:window|close", args: { label: "main" } },
      { command: "plugin:dialog|open", args: {} },
      { command: "plugin:window|set_fullscreen", args: { label: "other", value: true } },
    ]);
    for (const result of refused.slice(0, 3)) assert.match(result.error, /not allowed/);
    assert.equal(refused[3].ok, false);

    const window = await editor.window();
    const fullScreen = async () => (await run("xprop", ["-id", window, "_NET_WM_STATE"])).stdout.includes("_NET_WM_STATE_FULLSCREEN");
    for (const value of [true, false]) {
      const [result] = await steps(box.automation, [{ command: "plugin:window|set_fullscreen", args: { label: "main", value } }]);
      assert.deepEqual(result, { ok: true, value: null });
      await waitFor(async () => (await fullScreen()) === value, { what: `full screen ${value}` });
    }
  });

  test("the page runs in a secure context under its content security policy", async () => {
    const results = await steps(box.automation, [
      { probe: "page" },
      { probe: "inline-script" },
      { probe: "eval" },
      { probe: "fetch", url: "./harness.js" },
      { probe: "fetch", url: "./harn%65ss.js" },
      { probe: "fetch", url: "./index.html" },
      { probe: "fetch", url: "./nowhere" },
      { probe: "image-loads", url: "data:image/gif;base64,R0lGODlhAQABAAAAACwAAAAAAQABAAA=" },
      { probe: "image-loads", url: `${serverUrl}/picture.png` },
    ]);
    assert.deepEqual(results[0].value, {
      secure: true,
      subtle: true,
      desktop: true,
      label: "main",
      href: "vellicor://localhost/index.html",
      width: 1440,
      height: 900,
    });
    assert.equal(results[1].value, false, "an inline script does not run");
    assert.equal(results[2].value, false, "eval does not run");
    const script = readFileSync(join(ROOT, "tests/e2e/harness/harness.js"));
    assert.deepEqual(results[3].value, { status: 200, type: "text/javascript", policy: null, length: script.length });
    assert.deepEqual(results[4].value, results[3].value);
    const [policy, scripts] = results[5].value.policy.split("; script-src 'self' ");
    assert.match(policy, /^default-src 'self'; connect-src 'self' ipc: http: https:; /);
    // One hash for each script file of the page, and nothing else.
    const hashes = ["harness.js", "automation-loop.js"].map(
      (name) => `'sha256-${createHash("sha256").update(readFileSync(join(ROOT, "tests/e2e/harness", name))).digest("base64")}'`,
    );
    assert.deepEqual(scripts.split(" ").sort(), hashes.sort());
    assert.equal(results[6].value.type, "text/html");
    assert.equal(results[7].value, true);
    assert.equal(results[8].value, true, "an http image loads");
  });

  test("the window keeps the application's page: no navigation away, no new windows", async () => {
    const results = await steps(box.automation, [
      { probe: "open-window", url: "vellicor://localhost/index.html" },
      { probe: "navigate", url: "file:///etc/hostname" },
    ]);
    assert.equal(results[0].value, false);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const [page] = await steps(box.automation, [{ probe: "page" }]);
    assert.equal(page.value.href, "vellicor://localhost/index.html");
  });
});

test("browser storage survives a restart, including a write made while the window closes", async () => {
  const box = sandbox("storage");
  const first = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
  await waitForReady(box.automation);
  await steps(box.automation, [
    { probe: "storage-set", key: "vellicor.language", value: "zh-CN" },
    { probe: "write-on-pagehide", key: "vellicor.workspace.v1", value: '{"dirty":true}' },
  ]);
  assert.equal((await first.close()).code, 0);

  const second = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
  await waitForReady(box.automation);
  const results = await steps(box.automation, [
    { probe: "storage-get", key: "vellicor.language" },
    { probe: "storage-get", key: "vellicor.workspace.v1" },
  ]);
  assert.deepEqual(results.map((r) => r.value), ["zh-CN", '{"dirty":true}']);
  await second.close();
});

test("an editor started with VELLICOR_OPEN_TIMES writes an open's steps in order, the host's and the page's; one without it writes none", async () => {
  const box = sandbox("open-times");
  const path = join(box.dir, "plan.vellicor");
  writeFileSync(path, PROJECT);
  const open = async () => {
    await waitForReady(box.automation);
    const [opened] = await steps(box.automation, [{ command: "open_recent_project", args: { path } }]);
    assert.deepEqual(opened, { ok: true, value: { contents: PROJECT, path } });
  };

  const timed = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home, env: { VELLICOR_OPEN_TIMES: "1" } });
  await open();
  const host = ["reply-ready", "reply-handed", "reply-drained"];
  const page = ["project-reply-answer", "project-reply-bytes", "project-reply-text"];
  let times = {};
  await waitFor(() => [...host, ...page].every((step) => (times = openTimes(timed.output))[step] !== undefined), {
    what: "the open's steps in the editor's output",
  });
  const inOrder = (steps) => steps.slice(1).forEach((step, i) => assert.ok(times[step] >= times[steps[i]], `${steps[i]} before ${step}`));
  inOrder(host);
  inOrder(page);
  // The page's clock counts whole milliseconds at best.
  assert.ok(times["project-reply-answer"] >= times["reply-handed"] - 1, "WebKit has the reply before the page");
  await timed.close();

  const untimed = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
  await open();
  await untimed.close();
  assert.doesNotMatch(untimed.output, /vellicor-open-time/);
});
