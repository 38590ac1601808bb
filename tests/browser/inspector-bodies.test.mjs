// The colour field, the group and wire inspectors in Chromium, and
// screenshots of the panel in English and Chinese.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { ARTIFACTS } from "./lib.mjs";
import { calls, project, select, inspectorSuite, storedNode, undoSteps } from "./inspector-lib.mjs";

const pages = inspectorSuite();

const panel = (page) => page.locator("aside.inspector");
const focusedLabel = (page) => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent);
const box = (locator) => locator.evaluate((element) => element.getBoundingClientRect().toJSON());

test("palette: upper-case stored colour, custom colour added once, its menu by pointer and keyboard, deleted", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);
  await select(page, ["alpha"]);
  const palette = aside.getByRole("group", { name: "Node color" });
  const add = palette.getByRole("button", { name: "Add current color to palette" });
  assert.equal(await palette.getByRole("button", { name: "Mint" }).getAttribute("aria-pressed"), "true");
  assert.equal(await add.isDisabled(), true);

  await palette.getByLabel("Custom color", { exact: true }).fill("#123456");
  assert.equal((await storedNode(page, "alpha")).data.color, "#123456");
  assert.equal(await palette.getByRole("button", { name: "Mint" }).getAttribute("aria-pressed"), "false");
  await add.click();
  assert.deepEqual((await project(page)).customColors, ["#c0ffee", "#123456"]);
  const swatch = palette.getByRole("button", { name: "Custom color #123456" });
  assert.equal(await swatch.getAttribute("aria-pressed"), "true");
  assert.equal(await swatch.getAttribute("title"), "#123456 · Right-click to delete");
  assert.equal(await add.isDisabled(), true);

  // Pointer: the menu opens inside the palette with its item focused; Escape returns to the swatch.
  await swatch.click({ button: "right" });
  const menu = aside.getByRole("menu", { name: "Manage custom color #123456" });
  assert.equal(await swatch.getAttribute("aria-expanded"), "true");
  assert.equal(await focusedLabel(page), "Delete color");
  const paletteBox = await box(palette);
  const menuBox = await box(menu);
  assert.ok(menuBox.left >= paletteBox.left - 0.5 && menuBox.right <= paletteBox.right + 0.5, JSON.stringify([paletteBox, menuBox]));
  await page.keyboard.press("Escape");
  assert.equal(await menu.count(), 0);
  assert.equal(await focusedLabel(page), "Custom color #123456");

  // Keyboard: the context-menu key on the focused swatch; an outside press closes.
  await page.keyboard.press("Shift+F10");
  assert.equal(await menu.count(), 1);
  await aside.locator(".panel-heading h2").click();
  assert.equal(await menu.count(), 0);

  await swatch.click({ button: "right" });
  await menu.getByRole("menuitem", { name: "Delete color" }).click();
  assert.deepEqual((await project(page)).customColors, ["#c0ffee"]);
  assert.equal((await storedNode(page, "alpha")).data.color, "#123456", "the node keeps its colour");
  assert.equal(await add.isDisabled(), false);
  assert.equal(await focusedLabel(page), "Custom color");

  // A swatch near the palette's right end: its menu is flush with the palette's right edge.
  const last = palette.getByRole("button", { name: "Custom color #c0ffee" });
  const lastBox = await box(last);
  await last.click({ button: "right" });
  const rightMenu = await box(aside.getByRole("menu", { name: "Manage custom color #c0ffee" }));
  assert.ok(lastBox.left - paletteBox.left > paletteBox.width - 116, "the fixture's swatch is near the right end");
  assert.equal(Math.round(rightMenu.right), Math.round(paletteBox.right));
  assert.equal(Math.round(rightMenu.top), Math.round(lastBox.bottom + 4));
  await page.keyboard.press("Escape");
  assert.deepEqual(problems, []);
  await context.close();
});

test("colour picker changes of one opening form one undo step; the opacity slider shows whole percentages", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);
  await select(page, ["note"]);
  const picker = aside.getByLabel("Custom color", { exact: true });
  const drag = (values) =>
    picker.evaluate((input, values) => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      for (const value of values) {
        setValue.call(input, value);
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }
      input.dispatchEvent(new Event("change", { bubbles: true }));
    }, values);

  await picker.focus();
  await drag(["#101010", "#202020", "#303030", "#404040"]);
  assert.equal((await storedNode(page, "note")).data.color, "#404040");
  assert.equal((await calls(page, "taskUpdate")).filter((call) => call[3] === "group").length, 4);
  assert.equal(await undoSteps(page), 1);
  // Left and opened again: a new step.
  await picker.blur();
  await picker.focus();
  await drag(["#505050", "#606060"]);
  assert.equal(await undoSteps(page), 2);
  await page.evaluate(() => window.inspectorPage.undo());
  assert.equal((await storedNode(page, "note")).data.color, "#404040");
  await page.evaluate(() => window.inspectorPage.undo());
  assert.equal((await storedNode(page, "note")).data.color, "#ae96f7");

  // Opacity 0.555 shows 56 %; keyboard steps are steps of their own.
  const slider = aside.getByLabel("Opacity");
  assert.equal(await aside.locator(".opacity-field output").textContent(), "56%");
  assert.equal(await slider.inputValue(), "56");
  const before = await undoSteps(page);
  await slider.focus();
  await page.keyboard.press("ArrowRight");
  assert.equal((await storedNode(page, "note")).data.opacity, 0.57);
  await page.keyboard.press("ArrowLeft");
  assert.equal((await storedNode(page, "note")).data.opacity, 0.56);
  assert.equal(await undoSteps(page), before + 2);

  // A pointer drag along the slider is one step.
  const track = await slider.boundingBox();
  const y = track.y + track.height / 2;
  await page.mouse.move(track.x + track.width * 0.56, y);
  await page.mouse.down();
  for (const share of [0.4, 0.3, 0.2, 0.1]) await page.mouse.move(track.x + track.width * share, y, { steps: 2 });
  await page.mouse.up();
  const opacity = (await storedNode(page, "note")).data.opacity;
  assert.ok(opacity < 0.2, String(opacity));
  assert.equal(await undoSteps(page), before + 3);
  assert.equal(await aside.locator(".opacity-field output").textContent(), `${Math.round(opacity * 100)}%`);
  assert.deepEqual(problems, []);
  await context.close();
});

test("group inspector: name, colour, members with More and Collapse, unticking a member group, ungroup", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);
  await select(page, ["cluster"]);
  const members = aside.getByRole("region", { name: "Group members" });
  const rows = members.locator(".member-row");
  assert.equal(await rows.count(), 10);
  assert.equal(await members.locator(".count").textContent(), "11");
  const more = members.getByRole("button", { name: "More" });
  assert.equal(await more.getAttribute("aria-expanded"), "false");
  await more.click();
  assert.equal(await rows.count(), 11);
  assert.equal(await members.locator(".count").textContent(), "11");
  assert.equal(await members.getByRole("button", { name: "Collapse" }).getAttribute("aria-expanded"), "true");
  await members.getByRole("button", { name: "Collapse" }).click();
  assert.equal(await rows.count(), 10);
  await more.click();

  await aside.getByLabel("Group name").fill("Renamed");
  assert.equal((await storedNode(page, "cluster")).data.title, "Renamed");
  assert.equal(await aside.locator(".selection-heading strong").textContent(), "Renamed");
  await aside.getByRole("group", { name: "Group color" }).getByRole("button", { name: "Rose" }).click();
  assert.equal((await storedNode(page, "cluster")).data.color, "#ee8ba4");

  // Unticking a member that is itself a group takes it out with its own member, by keyboard.
  const inner = members.getByRole("checkbox", { name: "Group member: Inner" });
  assert.equal(await rows.filter({ hasText: "Inner" }).locator("svg").count(), 1, "a group member shows the group icon");
  assert.equal(await rows.filter({ hasText: "Member 2" }).locator("svg").count(), 0);
  await inner.focus();
  await page.keyboard.press("Space");
  assert.equal((await storedNode(page, "inner")).parentId, undefined);
  assert.equal((await storedNode(page, "m11")).parentId, "inner");
  assert.equal(await rows.count(), 10);
  assert.equal(await members.locator(".count").textContent(), "10");
  assert.equal(await members.getByRole("button", { name: "More" }).count(), 0);
  // By pointer.
  await members.getByRole("checkbox", { name: "Group member: Member 1", exact: true }).click();
  assert.equal((await storedNode(page, "m1")).parentId, undefined);
  assert.deepEqual(await calls(page, "frameMember"), [
    ["frameMember", "cluster", "inner", false],
    ["frameMember", "cluster", "m1", false],
  ]);

  // An empty group.
  await select(page, ["inner"]);
  await members.getByRole("checkbox", { name: "Group member: Deep member" }).click();
  assert.equal(await members.locator("p.muted").textContent(), "The group is empty");

  await select(page, ["cluster"]);
  await aside.getByRole("button", { name: "Ungroup" }).click();
  assert.equal(await storedNode(page, "cluster"), undefined);
  assert.equal((await storedNode(page, "m2")).parentId, undefined);
  assert.deepEqual(problems, []);
  await context.close();
});

test("wire inspector: real ends, matching or different types, arrow style by pointer and keyboard, delete", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);
  await select(page, [], ["w-types"]);
  const ends = aside.locator(".edge-endpoint");
  assert.deepEqual(await ends.allTextContents(), ["Sourcecountint", "Targetratiofloat"]);
  assert.equal(await aside.locator(".edge-kind").textContent(), "Different types · dashed");
  assert.equal(await aside.locator(".edge-kind .dashed").count(), 1);
  assert.equal(await aside.getByRole("button", { name: "Forward arrow" }).getAttribute("aria-pressed"), "true");
  await aside.getByRole("button", { name: "Parallel two-way" }).click();
  assert.equal((await project(page)).edges.find((edge) => edge.id === "w-types").arrow, "parallel");
  await aside.getByRole("button", { name: "Double-headed" }).focus();
  await page.keyboard.press("Enter");
  assert.equal((await project(page)).edges.find((edge) => edge.id === "w-types").arrow, "both");

  // A wire into a packed node shows its real ends.
  await select(page, [], ["w-out-of-packed"]);
  assert.deepEqual(await ends.allTextContents(), ["Packed nodezfloat", "Targetextrafloat"]);
  assert.equal(await aside.locator(".edge-kind").textContent(), "Matching types · solid");
  assert.equal(await aside.locator(".edge-kind .dashed").count(), 0);
  assert.equal(await aside.getByRole("button", { name: "Reverse arrow" }).getAttribute("aria-pressed"), "true");

  await aside.getByRole("button", { name: "Delete connection" }).click();
  assert.equal((await project(page)).edges.some((edge) => edge.id === "w-out-of-packed"), false);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the panel in English and Chinese: an io node, a table node, a group and a wire", async () => {
  mkdirSync(ARTIFACTS, { recursive: true });
  const views = [
    ["io-node", ["alpha"], []],
    ["table-node", ["grid"], []],
    ["group", ["cluster"], []],
    ["wire", [], ["w-types"]],
  ];
  const expected = {
    en: { "io-node": "Input ports name 1", summary: "Selected 2 items" },
    "zh-CN": { "io-node": "输入端口名称 1", summary: "已选择 2 项" },
  };
  for (const lang of ["en", "zh-CN"]) {
    const { page, context, problems } = await pages.open({ lang, viewport: { width: 1280, height: 960 } });
    const aside = panel(page);
    for (const [name, nodes, wires] of views) {
      await select(page, nodes, wires);
      if (name === "io-node") assert.equal(await aside.locator(".port-editor input").first().getAttribute("aria-label"), expected[lang]["io-node"]);
      await aside.screenshot({ path: join(ARTIFACTS, `inspector-${lang}-${name}.png`) });
      // No text of the panel is left untranslated in English.
      if (lang === "en") assert.doesNotMatch(await aside.innerText(), /[\u4e00-\u9fff]/, name);
    }
    await select(page, ["alpha"], ["w-types"]);
    assert.equal(await aside.locator(".multi-inspector strong").textContent(), expected[lang].summary);
    if (lang === "en") assert.doesNotMatch(await aside.innerText(), /[\u4e00-\u9fff]/);
    assert.deepEqual(problems, []);
    await context.close();
  }
});
