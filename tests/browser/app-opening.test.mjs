// Opening a large project in the built editor: the page says it is opening
// the project while it works, and puts only the cards in or near the view
// into the page.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { generateProject } from "../../bench/lib/generated-project.mjs";
import { offerProjectFile } from "../../bench/lib/project-steps.mjs";
import { fakeTelemetryEndpoint, openApp, openAppWithoutPickers, queuedTelemetry } from "./app-lib.mjs";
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

/** The "project.scale" records the page has queued or sent so far. */
async function scaleRecords(page, sent) {
  const queued = await queuedTelemetry(page);
  return [...sent, ...queued].filter((event) => event.attributes?.metric === "project.scale");
}

// Frames titled in Chinese: three UTF-8 bytes a character, so that the text's
// length in characters and its size in bytes fall into different size buckets.
const { text: generated } = generateProject(10);
const chineseProject = JSON.parse(generated);
chineseProject.name = "中文项目";
for (const node of chineseProject.nodes) if (node.type === "frame") node.data.title = "分组标题".repeat(3000 / chineseProject.nodes.filter((each) => each.type === "frame").length);
const chineseText = JSON.stringify(chineseProject, null, 2);
const sizeBucket = (bytes) => 2 ** Math.ceil(Math.log2(Math.max(1, bytes / 1024)));

for (const { way, pickers } of [
  { way: "the browser's open picker", pickers: true },
  { way: "the file input", pickers: false },
]) {
  test(`a project opened through ${way} is recorded with the size of its file in UTF-8 bytes once it is drawn, and its steps are timed in the page`, async () => {
    const bytes = Buffer.byteLength(chineseText);
    assert.notEqual(sizeBucket(bytes), sizeBucket(chineseText.length), "the fixture tells bytes from characters");
    const storage = { "vellicor.telemetry.enabled": "true" };
    const { page, context, problems } = pickers ? await openApp(suite.browser, `${suite.url}/`, { storage }) : await openAppWithoutPickers(suite.browser, `${suite.url}/`, { storage });
    const sent = await fakeTelemetryEndpoint(context);
    if (pickers) await offerProjectFile(page, chineseText);

    await page.keyboard.press("Control+o");
    const chosen = pickers ? undefined : page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open local project" }).click();
    if (chosen) await (await chosen).setFiles({ name: "中文.vellicor", mimeType: "application/json", buffer: Buffer.from(chineseText) });
    await page.waitForFunction((title) => document.querySelector('[aria-label="Project name"]')?.value === title, chineseProject.name);

    let records = [];
    for (const end = Date.now() + 10000; records.length === 0 && Date.now() < end; ) {
      records = await scaleRecords(page, sent);
      if (records.length === 0) await page.waitForTimeout(50);
    }
    assert.equal(records.length, 1, JSON.stringify(records));
    assert.equal(records[0].attributes.size_bucket_kib, sizeBucket(bytes));
    // The open's steps are in the page's performance timeline, in order, for profilers.
    await page.waitForFunction(() => performance.getEntriesByName("open canvas", "measure").length > 0);
    const steps = await page.evaluate(() => performance.getEntriesByType("measure").filter((entry) => entry.name.startsWith("open ")).map((entry) => [entry.name, entry.startTime, entry.duration]));
    assert.deepEqual(steps.map(([name]) => name), ["open read", "open load", "open canvas"]);
    for (let index = 1; index < steps.length; index += 1) assert.ok(steps[index][1] >= steps[index - 1][1] + steps[index - 1][2], JSON.stringify(steps));
    // The scale is recorded once the open is over: after its canvas was drawn.
    const canvasDrawn = await page.evaluate(() => {
      const canvas = performance.getEntriesByName("open canvas", "measure").at(-1);
      return performance.timeOrigin + canvas.startTime + canvas.duration;
    });
    assert.ok(records[0].occurred_at >= canvasDrawn - 2, `recorded ${canvasDrawn - records[0].occurred_at} ms before the canvas was drawn`);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test("through the file input, the notice shows while the chosen file is read, and once its text is there the read goes on without waiting for another frame", async () => {
  const { text } = generateProject(1000);
  const { name } = JSON.parse(text);
  const { page, context, problems } = await openAppWithoutPickers(suite.browser, `${suite.url}/`);
  await page.evaluate(() => {
    // The file's text comes only when the test lets it.
    const read = Blob.prototype.text;
    Blob.prototype.text = function () {
      window.__textAsked = true;
      return new Promise((resolve) => (window.__giveText = () => resolve(read.call(this).then((contents) => ((window.__textGiven = performance.now()), contents)))));
    };
    // When each animation frame's callbacks ran.
    window.__frames = [];
    const frame = () => {
      window.__frames.push(performance.now());
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });

  await page.keyboard.press("Control+o");
  const chosen = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open local project" }).click();
  await (await chosen).setFiles({ name: "big.vellicor", mimeType: "application/json", buffer: Buffer.from(text) });
  await page.waitForFunction(() => window.__textAsked === true);
  await page.locator(".opening-notice").waitFor();
  // The notice's frame has been drawn well before the text comes.
  await page.waitForFunction(() => window.__frames.length > 0 && window.__frames.length >= (window.__framesAtNotice ??= window.__frames.length) + 3);
  await page.evaluate(() => window.__giveText());
  await page.waitForFunction((title) => document.querySelector('[aria-label="Project name"]')?.value === title, name);
  await page.locator(".opening-notice").waitFor({ state: "detached" });

  const { given, readFrom, between } = await page.evaluate(() => {
    const readFrom = performance.getEntriesByName("open read", "measure").at(-1).startTime;
    return { given: window.__textGiven, readFrom, between: window.__frames.filter((time) => time > window.__textGiven && time < readFrom).length };
  });
  assert.ok(readFrom >= given, `the read began ${given - readFrom} ms before the text was there`);
  assert.equal(between, 0, "animation frames between the text and the read");
  assert.deepEqual(problems, []);
  await context.close();
});

test("the opened project's draft is written once the open has finished, also when the engine takes longer than the draft's delay to draw the opened canvas", async () => {
  // Over 2,500 nodes on the main canvas: its cards come into the page in a task after the one that placed the project.
  const { text } = generateProject(5000);
  const { name } = JSON.parse(text);
  const { page, context, problems } = await openApp(suite.browser, `${suite.url}/`);
  await offerProjectFile(page, text);
  // The draft of the project the page started with is stored first.
  await page.waitForFunction(() => localStorage.getItem("vellicor.workspace.v1") !== null);
  await page.evaluate((opened) => {
    // Every offer of the draft to the store, with whether the page still showed that it was opening.
    window.__draftWrites = [];
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === "vellicor.workspace.v1") window.__draftWrites.push({ opening: document.querySelector(".opening-notice") !== null, opened: value.includes(opened) });
      return setItem.call(this, key, value);
    };
    // A slow engine: from the moment the opened project's stage replaces the
    // old canvas (its cards still to come) until the notice goes, each
    // animation-frame callback runs 150 ms longer, so the open runs past the
    // draft's delay with tasks in between in which the draft's timer can fire.
    let slowFrames = false;
    const observer = new MutationObserver(() => {
      if (document.querySelector(".opening-notice") === null || document.querySelectorAll(".react-flow__node").length !== 0) return;
      observer.disconnect();
      slowFrames = true;
    });
    observer.observe(document.body, { childList: true, subtree: true });
    const requestFrame = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
      requestFrame((time) => {
        if (slowFrames && document.querySelector(".opening-notice") !== null) for (const end = performance.now() + 150; performance.now() < end; );
        callback(time);
      });
  }, name);

  await page.keyboard.press("Control+o");
  await page.getByRole("button", { name: "Open local project" }).click();
  await page.waitForFunction(() => window.__draftWrites.some((write) => write.opened), undefined, { timeout: 20000 });
  const writes = await page.evaluate(() => window.__draftWrites);
  assert.ok(writes.every((write) => !write.opening), JSON.stringify(writes));
  const draft = await page.evaluate(() => JSON.parse(localStorage.getItem("vellicor.workspace.v1")));
  assert.equal(JSON.parse(draft.contents).name, name);
  assert.deepEqual(problems, []);
  await context.close();
});
