// The real executable in a real window: start-up, the ready marker, closing
// and being killed, the window's size, and automation staying off when the
// option is not given properly.
import assert from "node:assert/strict";
import { chmodSync, chownSync, existsSync, mkdirSync, readdirSync, readFileSync, realpathSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { Editor, sandbox, screenshot, sleep, waitFor, waitForReady, windowGeometry, xdotool } from "./lib.mjs";

test("the editor boots, announces itself, and removes the marker when its window is closed", async () => {
  const { automation, home } = sandbox();
  const editor = Editor.start({ args: ["--automation", automation], home });
  const ready = await waitForReady(automation);
  assert.equal(ready, `{"pid":${editor.pid},"version":1}`);

  const window = await editor.window();
  const geometry = await windowGeometry(window);
  assert.deepEqual([geometry.width, geometry.height], [1440, 900]);
  await sleep(500); // let the page paint
  await screenshot("editor-start");

  // One window, and a right click opens no menu of the web view.
  const visible = async () => (await xdotool("search", "--onlyvisible", "--pid", String(editor.pid))).split("\n").length;
  assert.equal(await visible(), 1);
  await xdotool("mousemove", "--window", window, "300", "300");
  await xdotool("click", "3");
  await sleep(500);
  assert.equal(await visible(), 1);

  // The content cannot be made smaller than 480 x 440.
  await xdotool("windowsize", window, "100", "100");
  await waitFor(async () => (await windowGeometry(window)).width === 480, { what: "the minimum width" });
  assert.deepEqual(await windowGeometry(window).then((g) => [g.width, g.height]), [480, 440]);

  // Files of the exchange that are not the marker stay where they are.
  writeFileSync(join(automation, "notes.txt"), "keep");
  const { code, signal } = await editor.close();
  assert.equal(signal, null);
  assert.equal(code, 0, editor.output);
  assert.equal(existsSync(join(automation, "ready.json")), false);
  assert.deepEqual(readdirSync(automation), ["notes.txt"]);
});

test("an editor that is killed leaves its marker behind", async () => {
  const { automation, home } = sandbox();
  const editor = Editor.start({ args: ["--automation", automation], home });
  await waitForReady(automation);
  await editor.kill("SIGKILL");
  assert.equal(readFileSync(join(automation, "ready.json"), "utf8"), `{"pid":${editor.pid},"version":1}`);
});

/** The environment of the editor's web view process (a descendant named WebKitWebProcess). */
function webProcessEnvironment(pid) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), { parent: Number(fields[1]), name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")) });
    } catch {
      // gone meanwhile
    }
  }
  const descends = (child) => {
    for (let at = child; at > 1; at = parents.get(at)?.parent ?? 0) if (at === pid) return true;
    return false;
  };
  for (const [child, { name }] of parents) {
    if (!name.startsWith("WebKitWebProces") || !descends(child)) continue;
    const pairs = readFileSync(`/proc/${child}/environ`, "utf8").split("\0").filter(Boolean);
    return Object.fromEntries(pairs.map((pair) => [pair.slice(0, pair.indexOf("=")), pair.slice(pair.indexOf("=") + 1)]));
  }
  return undefined;
}

test("the web view paints on the processor where OpenGL draws in software, unless the user has chosen", async () => {
  const renderNode = existsSync("/dev/dri") && readdirSync("/dev/dri").some((name) => name.startsWith("renderD"));
  const cases = [
    { env: {}, painting: renderNode ? undefined : "1" },
    { env: { LIBGL_ALWAYS_SOFTWARE: "1" }, painting: "1" },
    { env: { WEBKIT_SKIA_ENABLE_CPU_RENDERING: "0", LIBGL_ALWAYS_SOFTWARE: "1" }, painting: "0" },
  ];
  for (const { env, painting } of cases) {
    const { automation, home } = sandbox();
    const editor = Editor.start({ args: ["--automation", automation], home, env: { WEBKIT_SKIA_ENABLE_CPU_RENDERING: undefined, ...env } });
    try {
      await waitForReady(automation);
      const seen = await waitFor(() => webProcessEnvironment(editor.pid), { what: "the web view process" });
      assert.equal(seen.WEBKIT_SKIA_ENABLE_CPU_RENDERING, painting, JSON.stringify(env));
    } finally {
      await editor.close();
    }
  }
});

test("automation stays off unless the option names a folder, and the editor runs anyway", async () => {
  const { dir, automation, home } = sandbox();
  const file = join(dir, "a-file");
  writeFileSync(file, "");
  const cases = [
    [`--automation=${automation}`],
    ["--Automation", automation],
    [automation, "--automation"],
    ["--automation", join(dir, "missing")],
    ["--automation", file],
    ["--automation", "--automation", automation],
  ];
  const editors = cases.map((args) => Editor.start({ args, home }));
  for (const editor of editors) await editor.window();
  await sleep(1500); // the page has called automation_ready by now
  assert.deepEqual(readdirSync(automation), []);
  for (const editor of editors) {
    const { code } = await editor.close();
    assert.equal(code, 0, editor.output);
  }
});

test("a relative folder and a folder behind a link are taken as their canonical folder", async () => {
  const { dir, automation, home } = sandbox();
  const link = join(dir, "link-to-automation");
  symlinkSync(automation, link);
  const relative = Editor.start({ args: ["--automation", "../automation"], home });
  await waitForReady(automation);
  await relative.close();

  const linked = Editor.start({ args: ["--automation", link], home });
  assert.equal(await waitForReady(automation), `{"pid":${linked.pid},"version":1}`);
  await linked.close();
  assert.equal(existsSync(join(automation, "ready.json")), false);
});

test("a folder that others may write to is no automation folder, and the editor says why", async () => {
  const { dir, home } = sandbox();
  const folders = [
    ["shared", 0o777],
    ["group", 0o770],
  ];
  // Only root can give a folder to another user.
  if (process.getuid?.() === 0) folders.push(["foreign", 0o700, 65534]);
  for (const [name, mode, owner] of folders) {
    const folder = join(dir, name);
    mkdirSync(folder, { mode });
    chmodSync(folder, mode);
    if (owner !== undefined) chownSync(folder, owner, owner);
    // Named as the editor checks it: through a link, the folder it leads to.
    symlinkSync(folder, join(dir, `link-${name}`));
    const editor = Editor.start({ args: ["--automation", join(dir, `link-${name}`)], home });
    await editor.window();
    const message = `automation folder ${realpathSync(folder)} must be owned by the current user and not writable by others; automation is off\n`;
    await waitFor(() => editor.errors.includes(message), { what: `the reason on standard error for ${name}` });
    await sleep(1500);
    assert.deepEqual(readdirSync(folder), [], name);
    await editor.close();
    assert.equal(editor.errors.split(message).length, 2, `said once: ${editor.errors}`);
  }
});

test("two editors on one folder both run; the first to exit removes the marker", async () => {
  const { automation, home } = sandbox();
  const first = Editor.start({ args: ["--automation", automation], home });
  assert.equal(await waitForReady(automation), `{"pid":${first.pid},"version":1}`);
  const second = Editor.start({ args: ["--automation", automation], home });
  await waitFor(
    () => existsSync(join(automation, "ready.json")) && readFileSync(join(automation, "ready.json"), "utf8").includes(`${second.pid}`),
    { what: "the second marker" },
  );
  await first.close();
  assert.equal(existsSync(join(automation, "ready.json")), false);
  assert.equal(second.child.exitCode, null, "the second editor still runs");
  assert.equal((await second.close()).code, 0);
});

test("without a display the editor stops with status 101 and says why", async () => {
  const { home } = sandbox();
  const editor = Editor.start({ home, env: { DISPLAY: "", WAYLAND_DISPLAY: "" } });
  const { code } = await editor.waitForExit();
  assert.equal(code, 101);
  assert.match(editor.output, /could not build the Vellicor application: /);
});
