// Opening a large project in the built editor: the page says it is opening
// the project while it works, and puts only the cards in or near the view
// into the page.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { generateProject } from "../../bench/lib/generated-project.mjs";
import { offerProjectFile } from "../../bench/lib/project-steps.mjs";
import { browserSuite, openPage, ROOT } from "./lib.mjs";

const suite = browserSuite(process.env.APP_PAGE ?? join(ROOT, "frontend/dist"));

for (const { language, text, open, name } of [
  { language: "en", text: "Opening project…", open: "Open local project", name: "Project name" },
  { language: "zh-CN", text: "正在打开项目…", open: "打开本地项目", name: "项目名称" },
]) {
  test(`a 10,000-node project (6,039 nodes on its main canvas) opens with the notice "${text}" meanwhile, and only the cards near the view in the page (${language})`, async () => {
    const { text: contents } = generateProject(10000);
    const project = JSON.parse(contents);
    const { page, context, problems } = await openPage(suite.browser, `${suite.url}/`);
    await page.locator(".editor").waitFor();
    await page.getByRole("combobox", { name: "Language" }).selectOption(language);
    await offerProjectFile(page, contents);
    // Every text the notice showed while it was in the page.
    await page.evaluate(() => {
      window.__noticeTexts = new Set();
      new MutationObserver(() => {
        for (const notice of document.querySelectorAll(".opening-notice")) window.__noticeTexts.add(notice.textContent);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
    });

    await page.keyboard.press("Control+o");
    await page.getByRole("button", { name: open }).click();
    await page.waitForFunction(({ label, title }) => document.querySelector(`[aria-label="${label}"]`)?.value === title, { label: name, title: project.name }, { timeout: 120000 });
    await page.waitForFunction(() => document.querySelector(".opening-notice") === null, undefined, { timeout: 120000 });

    assert.deepEqual(await page.evaluate(() => [...window.__noticeTexts]), [text]);
    const elements = await page.evaluate(() => document.querySelectorAll(".react-flow__node").length);
    assert.ok(elements > 0 && elements < 500, `${elements} of ${project.nodes.length} cards in the page`);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test("on the desktop, once the open dialog has given the window its focus back, the notice shows while the chosen file is read and the empty stage's message steps aside, until the dialog's answer comes", async () => {
  const { page, context, problems } = await openPage(suite.browser, "about:blank");
  // The host's open dialog stays open until the test answers it.
  await context.addInitScript(() => {
    window.__VELLICOR_DESKTOP__ = true;
    window.__VELLICOR_HOST__ = {
      windowLabel: "main",
      invoke: (command) => (command === "open_project" ? new Promise((resolve) => (window.__answerDialog = resolve)) : Promise.resolve(null)),
    };
  });
  await page.goto(`${suite.url}/`);
  await page.getByRole("region", { name: "No project open" }).waitFor();
  const looks = () =>
    page.evaluate(() => ({
      notice: document.querySelector(".opening-notice") ? getComputedStyle(document.querySelector(".opening-notice")).opacity : null,
      message: getComputedStyle(document.querySelector(".stage-empty-message")).opacity,
    }));
  const animationsDone = () => page.evaluate(() => Promise.all(document.getAnimations().filter((animation) => animation.effect?.getTiming().iterations !== Infinity).map((animation) => animation.finished.catch(() => {}))));

  await page.keyboard.press("Control+o");
  await page.getByRole("button", { name: "Open local project" }).click();
  await page.waitForFunction(() => window.__answerDialog !== undefined);
  await page.waitForTimeout(600);
  assert.deepEqual(await looks(), { notice: null, message: "1" }, "nothing shows as opening while the dialog is open");

  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await page.locator(".opening-notice").waitFor();
  await animationsDone();
  assert.deepEqual(await looks(), { notice: "1", message: "0" });

  // Cancelled after all.
  await page.evaluate(() => window.__answerDialog(null));
  await page.locator(".opening-notice").waitFor({ state: "detached" });
  assert.deepEqual(await looks(), { notice: null, message: "1" });
  assert.deepEqual(problems, []);
  await context.close();
});
