// Opening a large cloud project in the built editor against the fake account
// service: the page says it is opening the project from the start of the
// download, in the cloud dialog and on its own afterwards, and puts only the
// cards near the view into the page; a download or a document that fails
// leaves the open project as it was and shows why in the dialog.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { after, before, test } from "node:test";

import { generateProject } from "../../bench/lib/generated-project.mjs";
import { launchForAccountFake, startAccountFake } from "./account-fake-lib.mjs";
import { serve } from "./lib.mjs";
import { APP_PAGE, openApp } from "./app-lib.mjs";

const password = "secret-pass-5150";

let service;
let site;
let browser;
let owner;

before(async () => {
  service = await startAccountFake();
  owner = service.addUser({ username: "ada", password });
  site = await serve(APP_PAGE);
  browser = await launchForAccountFake(service);
});

after(async () => {
  await browser?.close();
  await site?.close();
  await service?.close();
});

/** Puts a project into the fake under the signed-in account; its id. */
function storeProject(document) {
  const id = randomUUID();
  service.projects.set(id, { id, ownerId: owner.id, name: document.name, revision: 1, updatedAt: 1, document });
  return id;
}

/** A promise for the fake to hold an answer back with (`until`), and what lets it go. */
function held() {
  let release;
  const promise = new Promise((resolve) => (release = resolve));
  return { promise, release };
}

const english = {
  language: "en",
  notice: "Opening project…",
  signIn: "Sign in to cloud",
  username: "Username",
  password: "Password",
  submit: "Sign in",
  menu: "Cloud project",
  open: (name) => `Open cloud project ${name}`,
  projectName: "Project name",
  opened: "Cloud project opened",
};
const chinese = {
  language: "zh-CN",
  notice: "正在打开项目…",
  signIn: "登录云端",
  username: "用户名",
  password: "密码",
  submit: "登录",
  menu: "云端项目",
  open: (name) => `打开云端项目 ${name}`,
  projectName: "项目名称",
  opened: "已打开云端项目",
};

/** The app in `texts.language`, signed in, with the cloud projects dialog open and listed. */
async function openProjectsDialog(texts) {
  const { page, context, problems } = await openApp(browser, site.url);
  await page.getByRole("combobox", { name: "Language" }).selectOption(texts.language);
  await page.getByRole("button", { name: texts.signIn }).click();
  const dialog = page.locator("dialog.cloud-dialog");
  await dialog.getByLabel(texts.username).fill("ada");
  await dialog.getByLabel(texts.password).fill(password);
  await dialog.getByRole("button", { name: texts.submit }).click();
  await dialog.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "ada", exact: true }).click();
  await page.getByRole("menuitem", { name: texts.menu }).click();
  await page.locator('dialog.cloud-dialog[aria-busy="false"] .cloud-list li').first().waitFor();
  // Every text the notice showed while it was in the page, and every toast's
  // (a toast goes after a few seconds, which a busy machine can take to check).
  await page.evaluate(() => {
    window.__noticeTexts = new Set();
    window.__toastTexts = new Set();
    new MutationObserver(() => {
      for (const notice of document.querySelectorAll(".opening-notice")) window.__noticeTexts.add(notice.textContent);
      for (const toast of document.querySelectorAll(".toast .toast-message")) window.__toastTexts.add(toast.textContent);
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  return { page, context, problems, dialog };
}

for (const texts of [english, chinese]) {
  test(`a 10,000-node cloud project opens with the notice "${texts.notice}" from the start of its download, and only the cards near the view in the page (${texts.language})`, async () => {
    const project = JSON.parse(generateProject(10000).text);
    project.name = `Cloud ${texts.language}`;
    const id = storeProject(project);
    const { page, context, problems, dialog } = await openProjectsDialog(texts);

    const download = held();
    service.fault("GET projects/:id", { until: download.promise, once: true });
    await dialog.getByRole("button", { name: texts.open(project.name) }).click();
    // While the service still holds the project back, the notice has faded in over the dialog.
    const notice = dialog.locator(".opening-notice");
    await page.waitForFunction(() => getComputedStyle(document.querySelector("dialog.cloud-dialog .opening-notice") ?? document.body).opacity === "1");
    assert.equal(await notice.innerText(), texts.notice);
    download.release();

    await page.waitForFunction(({ label, title }) => document.querySelector(`[aria-label="${label}"]`)?.value === title, { label: texts.projectName, title: project.name }, { timeout: 120000 });
    await page.waitForFunction(() => document.querySelector(".opening-notice") === null, undefined, { timeout: 120000 });
    await dialog.waitFor({ state: "detached" });

    assert.deepEqual(await page.evaluate(() => [...window.__noticeTexts]), [texts.notice]);
    assert.ok((await page.evaluate(() => [...window.__toastTexts])).includes(texts.opened), `the toast "${texts.opened}"`);
    assert.equal(await page.locator(".project-state-text").textContent(), texts.opened);
    const elements = await page.evaluate(() => document.querySelectorAll(".react-flow__node").length);
    assert.ok(elements > 0 && elements < 500, `${elements} of ${project.nodes.length} cards in the page`);
    assert.deepEqual(problems, []);
    service.projects.delete(id);
    await context.close();
  });
}

test("a cloud project whose download or document fails shows why in the dialog, and the open project stays", async () => {
  const broken = { format: "vellicor", version: 1, name: "Broken", nodes: [{ id: "a1", type: "group", title: "A" }], edges: [], templates: [] };
  for (const { name, document, fault, message } of [
    {
      name: "Unreachable",
      document: { format: "vellicor", version: 1, name: "Unreachable", nodes: [], edges: [], templates: [] },
      fault: { status: 500, body: { code: "INTERNAL", message: "服务端无法完成请求。" }, once: true },
      message: "The server could not complete the request.",
    },
    { name: "Broken", document: broken, fault: null, message: 'Unknown node type "group" · A (a1)' },
  ]) {
    const id = storeProject(document);
    const { page, context, problems, dialog } = await openProjectsDialog(english);
    const before = await page.getByLabel("Project name").inputValue();
    if (fault) service.fault("GET projects/:id", fault);
    await dialog.getByRole("button", { name: `Open cloud project ${name}` }).click();
    const alert = dialog.getByRole("alert");
    await alert.waitFor();
    assert.equal(await alert.innerText(), message, name);
    await page.waitForFunction(() => document.querySelector(".opening-notice") === null);
    assert.equal(await page.getByLabel("Project name").inputValue(), before, name);
    assert.equal(await dialog.getByRole("button", { name: `Open cloud project ${name}` }).isEnabled(), true, name);
    assert.deepEqual(problems.filter((text) => !/status of 500/.test(text)), [], name);
    service.projects.delete(id);
    await context.close();
  }
});
