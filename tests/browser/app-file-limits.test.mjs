// Project files at the limits of what a project file may hold, in browser
// mode: texts that the desktop host would refuse are refused here too, each
// with a message that names what is wrong (in English and in Chinese), and a
// pack that would nest the project deeper than a file allows is refused.
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { browserSuite, screenshot } from "./lib.mjs";
import { APP_PAGE, canvasReady, frames, node, openApp, openAppWithoutPickers } from "./app-lib.mjs";

const folder = mkdtempSync(join(tmpdir(), "app-file-limits-"));
const suite = browserSuite(APP_PAGE);

const dismissZh = "关闭提示";
const nodeIds = (page) => page.$$eval(".react-flow__node", (items) => items.map((item) => item.dataset.id).sort());
const toast = (page) => page.locator(".toast").innerText();
const projectName = (page) => page.getByLabel(/^(Project name|项目名称)$/).inputValue();

function taskNode(id, x, extra = {}) {
  return {
    id,
    type: "task",
    position: { x, y: 0 },
    data: { title: `Node ${id}`, kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [], outputs: [], collapsed: false, ...extra },
  };
}

const boundary = (id, kind) => ({ ...taskNode(id, kind === "input" ? 0 : 600), data: { ...taskNode(id, 0).data, title: id, boundary: kind } });

/** A packed node holding a packed node, `levels` deep, as packing makes them; the innermost holds a plain node. */
function packedLevels(levels) {
  let inner = taskNode("leaf", 300);
  for (let level = 1; level <= levels; level++) {
    inner = taskNode(`packed-${level}`, 300, { subgraph: { nodes: [boundary(`in-${level}`, "input"), boundary(`out-${level}`, "output"), inner], edges: [] } });
  }
  return inner;
}

const projectText = (name, nodes, extra = "") =>
  `{"format":"vellicor","version":1,"name":${name},"nodes":${JSON.stringify(nodes)},"edges":[],"templates":[]${extra}}`;

async function openThroughFileInput(page, path, button) {
  await page.keyboard.press("Control+o");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: button }).click();
  await (await chooser).setFiles(path);
}

/** The application in a browser without the file pickers, in the given language. */
const openWithoutPickers = (language) => openAppWithoutPickers(suite.browser, suite.url + "/", { storage: { "vellicor.language": language } });

const refusals = [
  ["deep.vellicor", "[".repeat(5000) + "]".repeat(5000), "The project file is nested more than 127 levels deep.", "项目文件的嵌套超过 127 层。"],
  ["packed-too-deep.vellicor", projectText('"Deep"', [packedLevels(31)]), "The project file is nested more than 127 levels deep.", "项目文件的嵌套超过 127 层。"],
  ["surrogate.vellicor", projectText('"Plan \\ud800"', []), "The project contains text with an unpaired Unicode surrogate.", "项目中有文本含不成对的 Unicode 代理字符。"],
  ["huge-number.vellicor", projectText('"Plan"', [], ',"extra":1e400'), "The project contains a number outside the range that can be saved.", "项目中有数字超出可保存的范围。"],
  ["no-break-space.vellicor", "\u00a0" + projectText('"Plan"', []), "The project file is not valid JSON.", "项目文件不是有效的 JSON。"],
];

for (const [language, button, column] of [["en", "Open local project", 2], ["zh-CN", "打开本地项目", 3]]) {
  test(`files the desktop could not save are refused with a message that names the fault (${language})`, async () => {
    const { page, context, problems } = await openWithoutPickers(language);
    const before = await projectName(page);
    const nodes = await page.locator(".react-flow__node").count();
    for (const refusal of refusals) {
      const file = join(folder, refusal[0]);
      writeFileSync(file, refusal[1]);
      await openThroughFileInput(page, file, button);
      await page.locator(".toast-error").waitFor();
      assert.equal(await toast(page), refusal[column], refusal[0]);
      if (refusal[0] === "surrogate.vellicor") await screenshot(page, `app-file-limits-${language}`);
      assert.equal(await projectName(page), before);
      assert.equal(await page.locator(".react-flow__node").count(), nodes);
      await page.getByRole("button", { name: language === "en" ? "Dismiss notification" : dismissZh }).click();
      await page.locator(".toast-error").waitFor({ state: "detached" });
    }
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test("the deepest project a file holds opens, and a pack that would nest it deeper is refused and changes nothing", async () => {
  const { page, context, problems } = await openWithoutPickers("en");
  const file = join(folder, "packed-30.vellicor");
  writeFileSync(file, projectText('"Thirty levels"', [packedLevels(30), taskNode("beside", 600), taskNode("other", 900)]));
  await openThroughFileInput(page, file, "Open local project");
  await page.getByText("Project opened", { exact: false }).waitFor();
  assert.equal(await projectName(page), "Thirty levels");
  await canvasReady(page);

  await node(page, "packed-30").locator(".task-heading").click();
  await node(page, "beside").locator(".task-heading").click({ modifiers: ["Control"] });
  await page.keyboard.press("Control+p");
  await page.locator(".toast-error").waitFor();
  assert.equal(await toast(page), "Cannot pack: the project would be nested deeper than the 127 levels a project file allows.");
  await screenshot(page, "app-file-limits-pack-refused");
  await frames(page);
  assert.deepEqual(await nodeIds(page), ["beside", "other", "packed-30"]);

  // A copy of the deep packed node pasted into its own inner canvas would go one level deeper still.
  await page.getByRole("button", { name: "Dismiss notification" }).click();
  await page.keyboard.press("Escape");
  await node(page, "packed-30").locator(".task-heading").click();
  await page.keyboard.press("Control+c");
  await node(page, "packed-30").dblclick();
  await canvasReady(page);
  assert.deepEqual(await nodeIds(page), ["in-30", "out-30", "packed-29"]);
  await page.keyboard.press("Control+v");
  await page.locator(".toast-error").waitFor();
  assert.equal(await toast(page), "Cannot paste: the project would be nested deeper than the 127 levels a project file allows.");
  assert.deepEqual(await nodeIds(page), ["in-30", "out-30", "packed-29"]);
  await page.getByRole("tab", { name: "Main canvas" }).click();
  await canvasReady(page);

  // Packing the two plain nodes nests nothing that deep, so it goes ahead.
  await page.getByRole("button", { name: "Dismiss notification" }).click();
  const pane = await page.locator(".react-flow__pane").boundingBox();
  await page.mouse.click(pane.x + pane.width / 2, pane.y + pane.height * 0.8);
  await node(page, "beside").locator(".task-heading").click();
  await node(page, "other").locator(".task-heading").click({ modifiers: ["Control"] });
  await page.keyboard.press("Control+p");
  await frames(page);
  const after = await nodeIds(page);
  assert.equal(after.length, 2);
  assert.ok(after.includes("packed-30"));
  assert.equal(await page.locator(".toast-error").count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});
