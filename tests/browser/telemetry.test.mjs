// Telemetry of the page in browser mode, in Chromium: the queue in IndexedDB,
// optional statistics off until the user switches them on in the settings
// dialog, and the switch shared by every window of the origin.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { fakeTelemetryEndpoint, queuedTelemetry as queued } from "./app-lib.mjs";
import { browserSuite, openPage, ROOT, screenshot } from "./lib.mjs";

const suite = browserSuite(join(ROOT, "frontend/dist"));

async function waitForQueue(page, check, what) {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const events = await queued(page);
    if (check(events)) return events;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(events.map((e) => e.name))}`);
    await page.waitForTimeout(50);
  }
}

const names = (events) => events.map((event) => event.name).sort();

async function openSettings(page) {
  await page.getByRole("button", { name: "File menu" }).click();
  await page.getByRole("menuitem", { name: "Settings" }).click();
  const dialog = page.getByRole("dialog", { name: "Settings" });
  await dialog.waitFor();
  return dialog;
}

test("browser mode starts with optional statistics off: only app.active is queued, from the web source", async () => {
  const { page, context, problems } = await openPage(suite.browser, suite.url + "/");
  await page.locator('.brand[aria-label="Vellicor"]').waitFor();
  const events = await waitForQueue(page, (list) => list.length > 0, "app.active");
  await page.waitForTimeout(300);
  const settled = await queued(page);
  assert.deepEqual(names(settled), ["app.active"]);
  assert.equal(events[0].source, "web");
  assert.deepEqual(events[0].attributes, { count: 1 });
  assert.equal(await page.evaluate(() => localStorage.getItem("vellicor.telemetry.enabled")), null);
  const installation = await page.evaluate(() => localStorage.getItem("vellicor.telemetry.installation"));
  assert.equal(events[0].installation_id, installation);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the settings dialog switches optional statistics on and off in every window of the origin", async () => {
  const { page, context, problems } = await openPage(suite.browser, suite.url + "/");
  await page.locator('.brand[aria-label="Vellicor"]').waitFor();
  await waitForQueue(page, (list) => list.length > 0, "app.active");
  const other = await context.newPage();
  await other.goto(suite.url + "/");
  await other.locator('.brand[aria-label="Vellicor"]').waitFor();

  const dialog = await openSettings(page);
  const otherDialog = await openSettings(other);
  const box = dialog.getByRole("checkbox", { name: "Send optional usage statistics (Telemetry)" });
  const otherBox = otherDialog.getByRole("checkbox");
  assert.equal(await box.isChecked(), false);
  assert.equal(await otherBox.isChecked(), false);
  await screenshot(page, "browser-telemetry-settings-off");

  await box.check();
  assert.equal(await page.evaluate(() => localStorage.getItem("vellicor.telemetry.enabled")), "true");
  const on = await waitForQueue(page, (list) => list.some((event) => event.name === "app.start"), "app.start");
  const start = on.find((event) => event.name === "app.start");
  assert.equal(start.attributes.os, "linux");
  assert.equal(start.attributes.runtime, "chrome");
  assert.equal(start.attributes.language, "en");
  await otherBox.waitFor();
  await other.waitForFunction(() => document.querySelector(".telemetry-setting input")?.checked === true);
  await screenshot(page, "browser-telemetry-settings-on");

  // Unchecked in the other window: this one follows, and the queued optional events go.
  await otherBox.uncheck();
  await page.waitForFunction(() => document.querySelector(".telemetry-setting input")?.checked === false);
  const off = await waitForQueue(page, (list) => !list.some((event) => event.name === "app.start"), "app.start removed");
  assert.ok(off.every((event) => event.name === "app.active" || event.name === "error"), JSON.stringify(names(off)));

  // Escape and the close button close the dialog.
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  await openSettings(page);
  await page.getByRole("button", { name: "Close settings" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.deepEqual(problems, []);
  await context.close();
});

test("the settings dialog in Chinese", async () => {
  const { page, context, problems } = await openPage(suite.browser, suite.url + "/", { locale: "zh-CN" });
  await page.evaluate(() => localStorage.setItem("vellicor.language", "zh-CN"));
  await page.reload();
  await page.getByRole("button", { name: "文件菜单" }).click();
  await page.getByRole("menuitem", { name: "设置" }).click();
  const dialog = page.getByRole("dialog", { name: "设置" });
  await dialog.waitFor();
  await dialog.getByRole("checkbox", { name: "发送可选使用统计（Telemetry）" }).waitFor();
  await dialog.getByRole("button", { name: "关闭设置" }).waitFor();
  await screenshot(page, "browser-telemetry-settings-zh");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a stored installation id in upper case or of the wrong length is replaced; a valid one is kept", async () => {
  const { page, context, problems } = await openPage(suite.browser, suite.url + "/");
  await page.locator('.brand[aria-label="Vellicor"]').waitFor();
  const valid = "0b9f1c2e-8d4a-4c6b-9e2f-1a2b3c4d5e6f";
  for (const [stored, kept] of [
    [valid.toUpperCase(), false],
    [valid.slice(1), false],
    [valid, true],
  ]) {
    await page.evaluate((id) => localStorage.setItem("vellicor.telemetry.installation", id), stored);
    await page.reload();
    await page.locator('.brand[aria-label="Vellicor"]').waitFor();
    const now = await page.evaluate(() => localStorage.getItem("vellicor.telemetry.installation"));
    if (kept) assert.equal(now, stored);
    else assert.match(now, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/, stored);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("an uncaught error is uploaded at once through fetch, and the acknowledged events leave IndexedDB", async () => {
  const { page, context, problems } = await openPage(suite.browser, "about:blank");
  const received = await fakeTelemetryEndpoint(context);
  await page.goto(suite.url + "/");
  await page.locator('.brand[aria-label="Vellicor"]').waitFor();
  await waitForQueue(page, (list) => list.length > 0, "app.active");
  await page.evaluate(() => window.dispatchEvent(new ErrorEvent("error", { message: "boom" })));
  await waitForQueue(page, (list) => list.length === 0 && received.length > 0, "the upload to empty the queue");
  assert.equal(received[0].name, "error");
  assert.deepEqual(received[0].attributes, { module: "app", code: "UNHANDLED_ERROR", count: 1 });
  assert.deepEqual(received.map((event) => event.name).sort(), ["app.active", "error"]);
  assert.ok(received.every((event) => event.source === "web"));
  assert.deepEqual(problems, []);
  await context.close();
});
