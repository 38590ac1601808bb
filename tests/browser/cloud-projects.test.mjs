// Cloud projects in the application page in real Chromium, against the fake
// account service over HTTPS: signing in, saving as, reopening, deleting, a
// save that the service refuses as stale, signing out, and what the browser
// keeps afterwards. Chromium sends the compiled-in account host to the fake
// and trusts the fake's own certificate only.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchForAccountFake, startAccountFake } from "./account-fake-lib.mjs";
import { screenshot, serve } from "./lib.mjs";
import { APP_PAGE, openApp, stateLabel } from "./app-lib.mjs";

const password = "secret-pass-4217";

let service;
let site;
let browser;

before(async () => {
  service = await startAccountFake();
  service.addUser({ username: "ada", password });
  site = await serve(APP_PAGE);
  browser = await launchForAccountFake(service);
});

after(async () => {
  await browser?.close();
  await site?.close();
  await service?.close();
});

const cloudDialog = (page) => page.locator("dialog.cloud-dialog");

/** A promise for the fake to hold an answer back with (`until`), and what lets it go. */
function held() {
  let release;
  const promise = new Promise((resolve) => (release = resolve));
  return { promise, release };
}
const toast = (page) => page.locator(".toast").innerText();
const issuedTokens = () =>
  [...new Set(service.requests.map((request) => /^Bearer (.+)$/.exec(request.authorization ?? "")?.[1]).filter(Boolean))];

async function signIn(page, secret = password) {
  await page.getByRole("button", { name: "Sign in to cloud" }).click();
  const dialog = cloudDialog(page);
  await dialog.getByRole("heading", { name: "Sign in to cloud" }).waitFor();
  await dialog.getByLabel("Username").fill("ada");
  await dialog.getByLabel("Password").fill(secret);
  await dialog.getByRole("button", { name: "Sign in" }).click();
  return dialog;
}

async function saveAsCloud(page, name) {
  await page.getByRole("button", { name: "File menu" }).click();
  await page.getByRole("menuitem", { name: "Save as" }).click();
  await page.getByRole("button", { name: "Save as cloud project" }).click();
  const dialog = cloudDialog(page);
  await dialog.getByRole("heading", { name: "Save as cloud project" }).waitFor();
  await dialog.getByLabel("Cloud project name").fill(name);
  await dialog.getByRole("button", { name: "Save as" }).click();
  await dialog.waitFor({ state: "detached", timeout: 5000 }).catch(async (error) => {
    throw new Error(`${error.message}\n${await dialog.innerText()}`);
  });
}

async function openProjectsDialog(page) {
  await page.getByRole("button", { name: "ada", exact: true }).click();
  await page.getByRole("menuitem", { name: "Cloud project" }).click();
  const dialog = cloudDialog(page);
  await dialog.getByRole("heading", { name: "Cloud project", exact: true }).waitFor();
  await page.locator('dialog.cloud-dialog[aria-busy="false"]').waitFor();
  return dialog;
}

test("sign in, save as, reopen and delete a cloud project; the password never stays in the form", async () => {
  const { page, context, problems } = await openApp(browser, site.url);

  const dialog = await signIn(page, "wrong-password");
  const field = dialog.getByLabel("Password");
  assert.equal(await field.inputValue(), "", "emptied at submit");
  await dialog.getByRole("alert").waitFor();
  assert.equal(await dialog.getByRole("alert").innerText(), "Sign-in credentials are invalid or expired.");
  assert.equal(await field.inputValue(), "", "still empty after the refusal");

  await field.fill(password);
  await dialog.getByRole("button", { name: "Sign in" }).click();
  assert.equal(await field.inputValue().catch(() => ""), "");
  await dialog.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "ada", exact: true }).waitFor();

  await saveAsCloud(page, "  P ");
  assert.equal(await toast(page), "Saved as a new cloud project");
  assert.equal(await stateLabel(page), "Saved to cloud");
  const stored = [...service.projects.values()];
  assert.deepEqual(stored.map((project) => [project.name, project.revision, project.document.name]), [["P", 1, "P"]]);
  assert.equal(await page.getByLabel("Project name").inputValue(), "P");

  const list = await openProjectsDialog(page);
  const item = list.locator(".cloud-list li");
  await item.first().waitFor();
  assert.equal(await item.count(), 1);
  assert.match(await item.innerText(), /^P\nCurrent project · /);
  await list.getByRole("button", { name: "Open cloud project P" }).click();
  await list.waitFor({ state: "detached" });
  assert.equal(await toast(page), "Cloud project opened");
  assert.equal(await stateLabel(page), "Cloud project opened");

  const again = await openProjectsDialog(page);
  await again.getByRole("button", { name: "Delete cloud project P" }).click();
  const question = again.getByRole("group", { name: "Confirm action" });
  assert.equal(await question.locator("p").innerText(), "Permanently delete the cloud project “P”?");
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Cancel", "Cancel takes the focus");
  await question.getByRole("button", { name: "Confirm" }).click();
  await again.getByRole("status").waitFor();
  assert.equal(await again.getByRole("status").innerText(), "Deleted “P”.");
  assert.equal(await again.locator(".cloud-list li").count(), 0, "gone without a refresh");
  assert.equal(service.projects.size, 0);
  await again.getByRole("button", { name: "Refresh" }).click();
  await again.getByText("No cloud projects yet.").waitFor();
  await again.getByRole("button", { name: "Close cloud panel" }).click();
  assert.equal(await stateLabel(page), "Unsaved", "the deleted project stays open, unsaved");

  // The browser itself logs the refused sign-in's status.
  assert.deepEqual(problems.filter((text) => !/status of 401/.test(text)), []);
  await context.close();
});

test("Save as a cloud project under a new name after an undo leaves the document saved", async () => {
  const { page, context, problems } = await openApp(browser, site.url);
  const dialog = await signIn(page);
  await dialog.waitFor({ state: "detached" });
  const name = page.getByLabel("Project name");
  await name.fill("First");
  await name.fill("Second");
  await page.getByRole("button", { name: "Undo", exact: true }).click();
  assert.equal(await name.inputValue(), "First");

  await saveAsCloud(page, "After undo");
  assert.equal(await name.inputValue(), "After undo");
  assert.equal(await stateLabel(page), "Saved to cloud");
  await page.getByRole("button", { name: "Undo", exact: true }).click();
  assert.equal(await name.inputValue(), "First", "the rename is an undo step of its own");
  assert.equal(await stateLabel(page), "Unsaved");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a stale save shows the service's text and keeps the document; signing out leaves no secret in the browser", async () => {
  const { page, context } = await openApp(browser, site.url);
  const dialog = await signIn(page);
  await dialog.waitFor({ state: "detached" });
  await saveAsCloud(page, "Stale");
  const [stored] = [...service.projects.values()].filter((project) => project.name === "Stale");
  stored.revision += 1; // changed elsewhere meanwhile

  const name = page.getByLabel("Project name");
  await name.fill("Stale edited");
  await name.press("Enter");
  await page.keyboard.press("Control+s");
  await page.locator(".toast-error").waitFor();
  assert.equal(await toast(page), "Reopen the updated cloud project before saving or deleting it.");
  assert.equal(await name.inputValue(), "Stale edited");
  assert.equal(stored.name, "Stale");

  await page.getByRole("button", { name: "ada", exact: true }).click();
  await page.getByRole("menuitem", { name: "Sign out" }).click();
  const confirm = page.getByRole("dialog", { name: "Sign out" });
  await confirm.getByRole("button", { name: "Confirm" }).click();
  await page.getByRole("button", { name: "Sign in to cloud" }).waitFor();
  assert.equal(await toast(page), "Signed out.");
  assert.notEqual(await name.inputValue().catch(() => ""), "Stale edited", "the local document came back");

  const tokens = issuedTokens();
  assert.ok(tokens.length > 0);
  const kept = await page.evaluate(async () => {
    const texts = [];
    for (const store of [localStorage, sessionStorage]) {
      for (let i = 0; i < store.length; i++) texts.push(store.key(i), store.getItem(store.key(i)));
    }
    for (const { name } of await indexedDB.databases()) {
      const db = await new Promise((done, fail) => {
        const request = indexedDB.open(name);
        request.onsuccess = () => done(request.result);
        request.onerror = () => fail(request.error);
      });
      for (const storeName of db.objectStoreNames) {
        const values = await new Promise((done) => {
          const request = db.transaction(storeName).objectStore(storeName).getAll();
          request.onsuccess = () => done(request.result);
          request.onerror = () => done([]);
        });
        texts.push(JSON.stringify(values));
      }
      db.close();
    }
    texts.push(document.cookie, document.documentElement.outerHTML);
    return texts.join("\n");
  });
  const cookies = JSON.stringify(await context.cookies());
  for (const secret of [...tokens, password]) {
    assert.equal(kept.includes(secret), false, "nothing the page keeps holds a token or the password");
    assert.equal(cookies.includes(secret), false);
  }
  await context.close();
});

test("the dialog's views in English and Chinese: blocking while loading, asking before replacing unsaved work, no delete when opening", async () => {
  const owner = service.addUser({ username: "grace", password });
  for (const name of ["Mill plan", "Survey"]) {
    const id = crypto.randomUUID();
    const document = { format: "vellicor", version: 1, name, nodes: [], edges: [], templates: [], libraryGroups: [], customColors: [], canvases: [] };
    service.projects.set(id, { id, ownerId: owner.id, name, revision: 1, updatedAt: 1_760_000_000, document });
  }
  const texts = {
    en: { signIn: "Sign in", signingIn: "Signing in…", close: "Close cloud panel", open: "Open cloud project Survey", menu: "Cloud project", ask: "Discard unsaved changes and open “Survey”?", cancel: "Cancel" },
    "zh-CN": { signIn: "登录", signingIn: "登录中…", close: "关闭云端面板", open: "打开云端项目 Survey", menu: "云端项目", ask: "放弃未保存的更改并打开「Survey」？", cancel: "取消" },
  };
  for (const [language, text] of Object.entries(texts)) {
    const { page, context } = await openApp(browser, site.url, { storage: { "vellicor.language": language } });
    const dialog = cloudDialog(page);
    await page.locator(".cloud-account-button").click();
    await dialog.locator("input[name=username]").fill("grace");
    await dialog.locator("input[name=password]").fill(password);
    const login = held();
    service.fault("POST login", { until: login.promise, once: true });
    await dialog.getByRole("button", { name: text.signIn, exact: true }).click();
    await dialog.getByRole("button", { name: text.signingIn }).waitFor();
    await page.keyboard.press("Escape");
    assert.equal(await dialog.count(), 1, "Escape does nothing while signing in");
    await screenshot(page, `cloud-dialog-signing-in-${language}`);
    login.release();
    await dialog.waitFor({ state: "detached" });

    const name = page.locator(".project-name");
    await name.fill("Edited here");
    const list = held();
    service.fault("GET projects", { until: list.promise, once: true });
    await page.locator(".cloud-account-button").click();
    await page.getByRole("menuitem", { name: text.menu }).click();
    await page.locator('dialog.cloud-dialog[aria-busy="true"]').waitFor();
    await page.keyboard.press("Escape");
    await dialog.getByRole("button", { name: text.close }).click({ force: true }).catch(() => undefined);
    assert.equal(await dialog.count(), 1, "no closing until the list has come");
    list.release();
    await page.locator('dialog.cloud-dialog[aria-busy="false"]').waitFor();
    assert.equal(await dialog.locator(".cloud-list li").count(), 2);
    await screenshot(page, `cloud-dialog-projects-${language}`);

    const fetches = service.requests.filter((request) => request.method === "GET" && /^\/api\/projects\/./.test(request.path)).length;
    await dialog.locator(".cloud-list li").getByRole("button", { name: text.open }).click();
    const question = dialog.locator(".cloud-confirm");
    assert.equal(await question.locator("p").innerText(), text.ask);
    await question.getByRole("button", { name: text.cancel }).click();
    assert.equal(await question.count(), 0);
    assert.equal(service.requests.filter((request) => request.method === "GET" && /^\/api\/projects\/./.test(request.path)).length, fetches, "cancelled without a request");

    await dialog.locator(".cloud-delete").first().click();
    await question.waitFor();
    await screenshot(page, `cloud-dialog-confirm-delete-${language}`);
    await question.locator(".outline-button").first().click();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await page.getByRole("button", { name: language === "en" ? "File menu" : "文件菜单" }).click();
    await page.locator('[data-context-item="open"]').click();
    await page.locator(".project-options button").nth(1).click();
    await page.locator('dialog.cloud-dialog[aria-busy="false"]').waitFor();
    assert.equal(await dialog.locator(".cloud-delete").count(), 0, "opening offers no delete");
    await screenshot(page, `cloud-dialog-open-${language}`);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await page.getByRole("button", { name: language === "en" ? "File menu" : "文件菜单" }).click();
    await page.locator('[data-context-item="save-as"]').click();
    await page.locator(".project-options button").nth(1).click();
    const field = dialog.locator("input[name=cloud-project-name]");
    assert.equal(await field.inputValue(), "Edited here");
    const submit = dialog.locator("button[type=submit]");
    for (const blank of ["", "   "]) {
      await field.fill(blank);
      assert.equal(await submit.isDisabled(), true, JSON.stringify(blank));
    }
    await field.fill("Copy of the plan");
    await screenshot(page, `cloud-dialog-save-as-${language}`);
    await context.close();
  }
});

test("a sign-in whose cloud library cannot be read fails in the dialog and ends the new session on the service", async () => {
  service.addUser({ username: "lin", password });
  const { page, context } = await openApp(browser, site.url);
  service.fault("GET library/saved", { status: 404, body: { code: "NOT_FOUND", message: "x" }, once: true });
  const deletions = () => service.requests.filter((request) => request.method === "DELETE" && request.path === "/api/session").length;
  const before = deletions();
  await page.getByRole("button", { name: "Sign in to cloud" }).click();
  const dialog = cloudDialog(page);
  await dialog.getByLabel("Username").fill("lin");
  await dialog.getByLabel("Password").fill(password);
  await dialog.getByRole("button", { name: "Sign in" }).click();
  await dialog.getByRole("alert").waitFor();
  assert.equal(
    await dialog.getByRole("alert").innerText(),
    "Could not download the cloud presets. Update the cloud server to support project-scoped node libraries.",
  );
  assert.equal(await dialog.getByRole("heading", { name: "Sign in to cloud" }).count(), 1, "still signed out");
  await waitUntil(() => deletions() > before);
  const [ended] = service.requests.filter((request) => request.method === "DELETE" && request.path === "/api/session").slice(-1);
  assert.equal(service.tokens.has(ended.authorization.slice("Bearer ".length)), false, "the service holds no session for it");
  await context.close();
});

async function waitUntil(check, timeout = 5000) {
  const deadline = Date.now() + timeout;
  while (!check()) {
    if (Date.now() > deadline) throw new Error("timed out");
    await new Promise((done) => setTimeout(done, 25));
  }
}
