// The media commands in the real executable: links handed to the desktop's
// default programs (a recording program here), local pictures read by the
// host, and the native dialogs of the image chooser and the PNG export.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, realpathSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { Editor, ROOT, request, sandbox, screenshot, sleep, steps, waitFor, waitForReady } from "./lib.mjs";
import { confirmDialog, dialogKeys, dialogWindow } from "./native-dialog.mjs";

const PNG = readFileSync(join(ROOT, "frontend/public/vellicor.png"));
const TYPES = [
  "x-scheme-handler/http",
  "x-scheme-handler/https",
  "x-scheme-handler/mailto",
  "text/plain",
  "inode/directory",
  "application/pdf",
  "application/x-shellscript",
  "application/x-executable",
  "application/x-desktop",
  "application/x-java-archive",
  "application/x-ms-dos-executable",
  "application/x-java-jnlp-file",
  "application/json",
];

/** save_canvas_png's body: the header line, then the PNG's bytes. */
function pngBody(header, png = PNG) {
  return [...Buffer.concat([Buffer.from(JSON.stringify(header) + "\n"), png])];
}

describe("media", () => {
  let box;
  let editor;
  let log;

  before(async () => {
    box = sandbox("media");
    // The recording program is the default for every type the links have.
    log = join(box.dir, "launches.log");
    const recorder = join(box.dir, "recorder.sh");
    writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
    chmodSync(recorder, 0o755);
    const applications = join(box.home, ".local/share/applications");
    mkdirSync(applications, { recursive: true });
    writeFileSync(
      join(applications, "recorder.desktop"),
      `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${recorder} %u\nMimeType=${TYPES.join(";")};\n`,
    );
    mkdirSync(join(box.home, ".config"), { recursive: true });
    writeFileSync(
      join(box.home, ".config/mimeapps.list"),
      "[Default Applications]\n" + TYPES.map((type) => `${type}=recorder.desktop\n`).join(""),
    );
    editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
    await waitForReady(box.automation);
  });

  after(async () => {
    if (editor) await editor.close();
  });

  test("links open through the default program; programs, scripts, shortcuts and files for the mail program never", async () => {
    const dir = realpathSync(box.dir);
    mkdirSync(join(dir, "build.exe"));
    mkdirSync(join(dir, "docs"));
    writeFileSync(join(dir, "docs/a.txt"), "a\n");
    writeFileSync(join(dir, "notes.txt"), "notes\n");
    writeFileSync(join(dir, "run.sh"), "echo hi\n");
    writeFileSync(join(dir, "a.desktop"), "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
    writeFileSync(join(dir, "x.jar"), "PK");
    symlinkSync(join(dir, "run.sh"), join(dir, "doc.pdf"));
    writeFileSync(join(dir, "tool"), Buffer.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0]));
    chmodSync(join(dir, "tool"), 0o755);
    // Programs by the content type the desktop finds, whatever the name or mode says.
    writeFileSync(join(dir, "setup"), Buffer.from([0x4d, 0x5a, 0x90, 0, 3, 0, 0, 0]));
    writeFileSync(join(dir, "a.kdelnk"), "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
    writeFileSync(join(dir, "a.jnlp"), '<?xml version="1.0"?>\n<jnlp spec="1.0+"></jnlp>\n');
    writeFileSync(join(dir, "true"), readFileSync("/bin/true"), { mode: 0o644 });
    writeFileSync(join(dir, "data.json"), '{"a": 1}\n');

    const link = (target, projectPath) => ({ command: "open_comment_link", args: { target, projectPath } });
    const programs = ["run.sh", "a.desktop", "x.jar", "doc.pdf", "tool", "setup", "a.kdelnk", "a.jnlp", "true"];
    const results = await steps(box.automation, [
      ...programs.map((name) => link(join(dir, name))),
      link("https://u@example.com"),
      link("mailto:a@b.c?Attachment=%2Fetc%2Fpasswd"),
      link("mailto:a@b.c?body=x#&attach=/etc/passwd"),
      link("docs/a.txt", null),
      link(join(dir, "missing.pdf")),
      link("HTTPS://Example.COM"),
      link(join(dir, "notes.txt")),
      link(join(dir, "build.exe")),
      link("docs/a.txt", join(dir, "p.vellicor")),
      link(join(dir, "data.json")),
      { command: "open_comment_link", args: { projectPath: "/x" } },
    ]);
    const runs = { ok: false, error: "链接不能直接运行程序、脚本或快捷方式。" };
    const answers = Object.fromEntries(programs.map((name, i) => [name, results[i]]));
    assert.deepEqual(answers, Object.fromEntries(programs.map((name) => [name, runs])));
    const rest = results.slice(programs.length);
    assert.deepEqual(rest.slice(0, 5), [
      { ok: false, error: "这个链接类型无法打开。" },
      { ok: false, error: "这个链接类型无法打开。" },
      { ok: false, error: "这个链接类型无法打开。" },
      { ok: false, error: "相对路径需要已打开或已保存的本地项目。" },
      { ok: false, error: "无法定位链接文件：No such file or directory (os error 2)" },
    ]);
    assert.deepEqual(rest.slice(5, 10), Array(5).fill({ ok: true, value: null }));
    assert.match(rest[10].error, /^invalid args `target` for command `open_comment_link`: /);

    const expected = ["https://example.com/", ...["notes.txt", "build.exe", "docs/a.txt", "data.json"].map((name) => join(dir, name))].sort();
    const logged = () => (existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean).sort() : []);
    await waitFor(() => logged().length >= expected.length, { what: "the recorded launches" });
    assert.deepEqual(logged(), expected);
  });

  test("read_image_path answers a picture's bytes, or why it cannot", async () => {
    const dir = realpathSync(box.dir);
    writeFileSync(join(dir, "a.PNG"), PNG);
    writeFileSync(join(dir, "a b.png"), Buffer.from([1, 2, 3]));
    writeFileSync(join(dir, "empty.png"), "");
    // Larger than one piece of the web view's reply: the pieces arrive in order and whole.
    const large = randomBytes(300_001);
    writeFileSync(join(dir, "large.png"), large);
    mkdirSync(join(dir, "s.png"));
    const read = (target) => ({ command: "read_image_path", args: { target } });
    const results = await steps(box.automation, [
      read(join(dir, "a.PNG")),
      read(`file://${dir}/a%20b.png`),
      read(join(dir, "empty.png")),
      read(join(dir, "large.png")),
      read(join(dir, "a.tiff")),
      read(join(dir, "s.png")),
      read(join(dir, "gone.png")),
    ]);
    assert.deepEqual(results[0], { ok: true, bytes: [...PNG] });
    assert.deepEqual(results[1], { ok: true, bytes: [1, 2, 3] });
    assert.deepEqual(results[2], { ok: true, bytes: [] });
    assert.ok(results[3].ok);
    assert.ok(Buffer.from(results[3].bytes).equals(large), "the large picture arrives byte for byte");
    assert.deepEqual(results.slice(4), [
      { ok: false, error: "本地图片格式不受支持。" },
      { ok: false, error: "图片路径必须指向图片文件。" },
      { ok: false, error: "无法读取图片：No such file or directory (os error 2)" },
    ]);
  });

  test("the image chooser: Chinese texts for zh-CN, cancel answers null, a chosen file answers its path", async () => {
    const pending = request(box.automation, { steps: [{ command: "choose_image_path", args: { language: "zh-CN" } }] });
    await dialogWindow("选择图片路径");
    await sleep(300);
    await screenshot("dialog-choose-image-zh");
    await dialogKeys("选择图片路径", "Escape");
    assert.deepEqual((await pending).reply.results, [{ ok: true, value: null }]);

    const picture = join(realpathSync(box.dir), "chosen.png");
    writeFileSync(picture, PNG);
    const choosing = request(box.automation, { steps: [{ command: "choose_image_path", args: {} }] });
    await dialogWindow("Choose image path");
    await sleep(300);
    await screenshot("dialog-choose-image-en");
    await dialogKeys("Choose image path", "ctrl+l", { type: picture });
    await confirmDialog("Choose image path");
    assert.deepEqual((await choosing).reply.results, [{ ok: true, value: picture }]);
  });

  test("save_canvas_png: a name without extension becomes a new .png, written whole; cancel writes nothing", async () => {
    const folder = join(box.dir, "export");
    mkdirSync(folder);
    const saving = request(box.automation, {
      steps: [{ command: "save_canvas_png", bytes: pngBody({ filename: "Plan - Main.png", language: "en" }) }],
    });
    await dialogWindow("Export PNG");
    await sleep(300);
    await screenshot("dialog-export-png-en");
    await dialogKeys("Export PNG", "ctrl+a", { type: join(folder, "out") });
    await confirmDialog("Export PNG");
    assert.deepEqual((await saving).reply.results, [{ ok: true, value: true }]);
    assert.deepEqual(readFileSync(join(folder, "out.png")), PNG);
    assert.deepEqual(readdirSync(folder), ["out.png"]);

    const pending = request(box.automation, {
      steps: [{ command: "save_canvas_png", bytes: pngBody({ filename: "Plan - Main.png", language: "zh-CN" }) }],
    });
    await dialogWindow("导出 PNG");
    await sleep(300);
    await screenshot("dialog-export-png-zh");
    await dialogKeys("导出 PNG", "Escape");
    assert.deepEqual((await pending).reply.results, [{ ok: true, value: false }]);
    assert.deepEqual(readdirSync(folder), ["out.png"]);
  });
});
