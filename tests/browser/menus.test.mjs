// The cascading context menu and the popup list in Chromium, by keyboard and
// by pointer, opened near every edge of the window.
import assert from "node:assert/strict";
import { test } from "node:test";


import { TEST_PAGES, browserSuite, openPage, screenshot } from "./lib.mjs";


const suite = browserSuite(TEST_PAGES);

async function menuPage(viewport = { width: 1000, height: 700 }) {
  const opened = await openPage(suite.browser, `${suite.url}/menus.html`, { viewport });
  await opened.page.locator("#surface").waitFor();
  return opened;
}

/** Client boxes of the open panels, level 0 first. */
function panels(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll(".context-menu")].map((panel) => {
      const box = panel.getBoundingClientRect();
      return { id: panel.id, left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
    }),
  );
}

const focused = (page) =>
  page.evaluate(() => document.activeElement?.getAttribute("data-context-item") ?? document.activeElement?.id ?? null);
const menuLog = (page) => page.evaluate(() => structuredClone(window.__menus));
const windowSize = (page) => page.evaluate(() => ({ width: innerWidth, height: innerHeight }));

function assertInside(box, size, label) {
  assert.ok(box.left >= 4 - 0.01 && box.top >= 4 - 0.01, `${label}: ${JSON.stringify(box)}`);
  assert.ok(box.right <= size.width - 4 + 0.01 && box.bottom <= size.height - 4 + 0.01, `${label}: ${JSON.stringify(box)}`);
}

test("a right click at each corner opens the menu 4 px inside the window; submenus open to the side with room", async () => {
  const { page, context, problems } = await menuPage();
  const size = await windowSize(page);
  const cases = [
    { corner: "bottom-right", x: size.width - 2, y: size.height - 2, side: "left" },
    { corner: "top-right", x: size.width - 2, y: 2, side: "left" },
    { corner: "bottom-left", x: 2, y: size.height - 2, side: "right" },
    { corner: "top-left", x: 2, y: 2, side: "right" },
  ];
  for (const { corner, x, y, side } of cases) {
    await page.mouse.click(x, y, { button: "right" });
    const [root] = await panels(page);
    assertInside(root, size, corner);
    if (corner.includes("bottom")) assert.equal(Math.round(root.bottom), size.height - 4, corner);
    if (corner.includes("right")) assert.equal(Math.round(root.right), size.width - 4, corner);
    if (corner.includes("top")) assert.equal(Math.round(root.top), 4, corner);
    if (corner.includes("left")) assert.equal(Math.round(root.left), 4, corner);
    assert.equal(await focused(page), "open", corner);

    // Keyboard: down to "Lazy", into its submenu.
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowRight");
    const [parent, child] = await panels(page);
    assert.equal(child.id, "test-menu-1");
    assertInside(child, size, `${corner} submenu`);
    if (side === "right") assert.equal(Math.round(child.left), Math.round(parent.right - 1), corner);
    else assert.equal(Math.round(child.right), Math.round(parent.left + 1), corner);
    const entryTop = await page.locator('#test-menu [data-context-item="lazy"]').evaluate((button) => button.getBoundingClientRect().top);
    if (corner.includes("top")) assert.equal(Math.round(child.top), Math.round(entryTop - 4), corner);
    assert.equal(await focused(page), "lazy-a", corner);
    if (corner === "bottom-right") await screenshot(page, "menus-corner");
    await page.keyboard.press("Escape");
    assert.equal((await panels(page)).length, 0);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("keyboard: arrows wrap over enabled entries, Home and End, submenus in and out, Escape returns focus unseen", async () => {
  const { page, context, problems } = await menuPage();
  await page.locator("#keyboard-target").focus();
  await page.keyboard.press("Shift+F10");
  assert.equal((await panels(page)).length, 1);
  const steps = [
    ["ArrowUp", "delete"],
    ["ArrowDown", "open"],
    ["End", "delete"],
    ["Home", "open"],
    ["ArrowDown", "recent"],
    ["ArrowDown", "lazy"],
    ["ArrowDown", "empty"],
    ["ArrowDown", "delete"],
  ];
  for (const [key, expected] of steps) {
    await page.keyboard.press(key);
    assert.equal(await focused(page), expected, `${key} → ${expected}`);
  }
  // ArrowRight on an entry without children does nothing.
  await page.keyboard.press("ArrowRight");
  assert.equal((await panels(page)).length, 1);

  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowUp");
  assert.equal(await focused(page), "lazy");
  await page.keyboard.press("ArrowRight");
  assert.equal(await focused(page), "lazy-a");
  const expanded = page.locator('#test-menu [data-context-item="lazy"]');
  assert.equal(await expanded.getAttribute("aria-expanded"), "true");
  assert.equal(await expanded.getAttribute("aria-controls"), "test-menu-1");
  assert.equal(await page.locator("#test-menu-1").getAttribute("aria-label"), "Lazy");
  // Wrapping inside the submenu, then a third level.
  await page.keyboard.press("ArrowUp");
  assert.equal(await focused(page), "lazy-b");
  await page.keyboard.press("ArrowUp");
  assert.equal(await focused(page), "deeper");
  await page.keyboard.press("ArrowRight");
  assert.equal((await panels(page)).length, 3);
  await page.keyboard.press("ArrowLeft");
  assert.equal((await panels(page)).length, 2);
  assert.equal(await focused(page), "deeper");
  await page.keyboard.press("ArrowLeft");
  assert.equal((await panels(page)).length, 1);
  assert.equal(await focused(page), "lazy");
  assert.equal((await menuLog(page)).childrenCalls.lazy, 1);

  // ArrowLeft on level 0 closes an open submenu.
  await page.keyboard.press("ArrowRight");
  await page.locator('#test-menu [data-context-item="lazy"]').focus();
  await page.keyboard.press("ArrowLeft");
  assert.equal((await panels(page)).length, 1);

  const before = (await menuLog(page)).bubbleKeys.length;
  await page.keyboard.press("Escape");
  assert.equal((await panels(page)).length, 0);
  assert.equal(await focused(page), "keyboard-target");
  const keys = (await menuLog(page)).bubbleKeys.slice(before);
  assert.ok(!keys.includes("Escape"), `window saw ${keys}`);
  // Only the ArrowRight on an entry without children passed on.
  assert.deepEqual(
    (await menuLog(page)).bubbleKeys.filter((key) => key.startsWith("Arrow") || key === "Home" || key === "End"),
    ["ArrowRight"],
  );
  assert.deepEqual(problems, []);
  await context.close();
});

test("a keyboard request reported at 0, 0 opens below the element's left end; Tab closes and moves on from it", async () => {
  const { page, context, problems } = await menuPage();
  const target = page.locator("#keyboard-target");
  await target.focus();
  await target.evaluate((element) =>
    element.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 0, clientY: 0, button: 0 })),
  );
  const box = await target.evaluate((element) => element.getBoundingClientRect().toJSON());
  const [root] = await panels(page);
  assert.equal(root.left, box.left);
  assert.equal(root.top, box.bottom);
  await page.keyboard.press("Tab");
  assert.equal((await panels(page)).length, 0);
  assert.equal(await focused(page), "button-top-left");
  assert.deepEqual(problems, []);
  await context.close();
});

test("pointer: hovering opens submenus once per opening, disabled entries stay shut, a click runs after focus returns", async () => {
  const { page, context, problems } = await menuPage();
  await page.mouse.click(200, 150, { button: "right" });
  const entry = (key, level = "#test-menu") => page.locator(`${level} [data-context-item="${key}"]`);

  await entry("lazy").hover();
  assert.equal((await panels(page)).length, 2);
  assert.equal(await focused(page), "lazy");
  await entry("lazy-a", "#test-menu-1").hover();
  await entry("lazy").hover();
  assert.equal((await menuLog(page)).childrenCalls.lazy, 1, "re-hover keeps the loaded list");
  await entry("open").hover();
  assert.equal((await panels(page)).length, 1);
  await entry("lazy").hover();
  assert.equal((await menuLog(page)).childrenCalls.lazy, 2, "reopening calls again");

  // A disabled entry with children: no focus, no submenu, never loaded.
  await entry("disabled-sub").hover({ force: true });
  assert.equal((await panels(page)).length, 1);
  assert.equal(await focused(page), "lazy");
  assert.equal((await menuLog(page)).childrenCalls["disabled-sub"], undefined);

  // An empty lazy submenu shows its empty label.
  await entry("empty").hover();
  assert.equal(await page.locator("#test-menu-1 .context-empty").textContent(), "Nothing here");

  // A right click inside the menu is swallowed; the menu stays where it is.
  const [placed] = await panels(page);
  await entry("open").click({ button: "right" });
  // Moving onto "open" closes the empty submenu on React's next render.
  await page.waitForFunction(() => !document.querySelector("#test-menu-1"));
  assert.deepEqual(await panels(page), [placed]);
  assert.equal((await menuLog(page)).closes, 0);

  // A click on a submenu entry of a parent opens it with the focus inside.
  await entry("recent").click();
  assert.equal(await focused(page), "recent entry number 1 with a long label");

  await entry("delete").click();
  const log = await menuLog(page);
  assert.deepEqual(log.runs, ["delete"]);
  assert.equal(log.focusAtRun, "surface");
  assert.equal((await panels(page)).length, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("an outside press and a window resize close the menu without moving the focus", async () => {
  const { page, context, problems } = await menuPage();
  await page.mouse.click(500, 300, { button: "right" });
  await page.locator("#after-trigger").evaluate((input) => input.addEventListener("pointerdown", (event) => event.preventDefault()));
  await page.locator("#after-trigger").click();
  assert.equal((await panels(page)).length, 0);

  await page.mouse.click(500, 300, { button: "right" });
  assert.equal((await panels(page)).length, 1);
  await page.setViewportSize({ width: 900, height: 650 });
  await page.waitForFunction(() => document.querySelectorAll(".context-menu").length === 0);
  assert.equal((await menuLog(page)).closes, 2);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a menu below a button lines up with its right edge, narrows submenus to the room, and can focus its last entry", async () => {
  const { page, context, problems } = await menuPage({ width: 520, height: 600 });
  const size = await windowSize(page);
  for (const corner of ["top-left", "top-right", "bottom-left", "bottom-right"]) {
    // Opened from the keyboard: a pointer resting over the menu would hover its entries.
    const button = page.locator(`#button-${corner}`);
    await page.mouse.move(0, 0);
    await button.focus();
    await page.keyboard.press("Enter");
    const box = await button.evaluate((element) => element.getBoundingClientRect().toJSON());
    const [root] = await panels(page);
    assertInside(root, size, corner);
    assert.equal(await page.locator("#test-menu").getAttribute("class"), "popup-menu context-menu anchored-menu");
    if (corner.startsWith("top")) assert.equal(Math.round(root.top), Math.round(box.bottom + 6), corner);
    if (corner === "top-right") assert.equal(Math.round(root.right), size.width - 4);
    // Submenu of wide entries: narrowed to the room on its side + 1.
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowRight");
    const [parent, child] = await panels(page);
    assertInside(child, size, `${corner} submenu`);
    const roomRight = size.width - parent.right - 4;
    const roomLeft = parent.left - 4;
    const room = child.left >= parent.right - 1.5 ? roomRight : roomLeft;
    assert.ok(child.width <= room + 1 + 0.01, `${corner}: ${child.width} > ${room} + 1`);
    await page.keyboard.press("Escape");
    assert.equal(await focused(page), `button-${corner}`);
  }
  // The right edge: the submenu goes left, narrowed to exactly the room + 1.
  await page.locator("#button-top-right").click();
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowRight");
  const [parent, child] = await panels(page);
  assert.equal(Math.round(child.width), Math.round(parent.left - 4 + 1));
  assert.equal(Math.round(child.left), 4);
  await screenshot(page, "menus-anchored-narrow");
  // A press on the button itself does not count as outside.
  await page.keyboard.press("Escape");

  await page.locator("#button-last").click();
  assert.equal(await focused(page), "delete");
  // Focus moving elsewhere closes a menu below a button.
  await page.locator("#after-trigger").focus();
  assert.equal((await panels(page)).length, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("popup list: click focuses the initial entry, ArrowUp the last, arrows wrap, Escape and outside presses close", async () => {
  const { page, context, problems } = await menuPage();
  const button = page.locator("#popup-button");
  const active = () => page.evaluate(() => document.activeElement?.textContent ?? null);
  await button.click();
  assert.equal(await button.getAttribute("aria-expanded"), "true");
  const controls = await button.getAttribute("aria-controls");
  assert.equal(await page.locator(".popup-demo [role=menu]").getAttribute("id"), controls);
  assert.equal(await active(), "Two");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  assert.equal(await active(), "One");
  await page.keyboard.press("Escape");
  assert.equal(await button.getAttribute("aria-expanded"), "false");
  assert.equal(await active(), "Popup");
  assert.ok(!(await menuLog(page)).bubbleKeys.includes("Escape"));

  await page.keyboard.press("ArrowUp");
  assert.equal(await active(), "Three");
  await page.keyboard.press("Enter");
  assert.deepEqual((await menuLog(page)).runs, ["popup-Three"]);
  assert.equal(await active(), "Popup");

  await button.click();
  await page.mouse.click(20, 400);
  assert.equal(await button.getAttribute("aria-expanded"), "false");
  assert.deepEqual(problems, []);
  await context.close();
});

test("scrolling a panel closes the submenus below it", async () => {
  const { page, context, problems } = await menuPage({ width: 800, height: 260 });
  await page.mouse.click(100, 100, { button: "right" });
  const root = page.locator("#test-menu");
  assert.ok(await root.evaluate((panel) => panel.scrollHeight > panel.clientHeight), "the menu scrolls in a low window");
  await root.locator('[data-context-item="lazy"]').hover();
  assert.equal((await panels(page)).length, 2);
  await page.mouse.move(5, 5);
  await root.evaluate((panel) => {
    panel.scrollTop = 40;
  });
  await page.waitForFunction(() => document.querySelectorAll(".context-menu").length === 1);
  assertInside((await panels(page))[0], await windowSize(page), "low window");
  assert.deepEqual(problems, []);
  await context.close();
});
