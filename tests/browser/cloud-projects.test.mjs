// Cloud projects in the application page in real Chromium, against the fake
// account service over HTTPS: signing in, saving as, reopening, deleting, a
// save that the service refuses as stale, signing out, and what the browser
// keeps afterwards. Chromium sends the compiled-in account host to the fake
// and trusts the fake's own certificate only.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { startAccountService } from "../fakes/account-service.mjs";
import { launch, ROOT, serve } from "./lib.mjs";
import { APP_PAGE, openApp, stateLabel } from "./app-lib.mjs";

const origins = JSON.parse(readFileSync(join(ROOT, "config/service_origins.json"), "utf8"));
const accountHost = new URL(origins.accountServiceBase).host;
const password = "secret-pass-4217";

let service;
let site;
let browser;

before(async () => {
  service = await startAccountService({ hosts: [accountHost] });
  service.addUser({ username: "ada", password });
  site = await serve(APP_PAGE);
  browser = await launch([
    `--host-rules=MAP ${accountHost} 127.0.0.1:${service.port}`,
    `--ignore-certificate-errors-spki-list=${service.pin}`,
  ]);
});

after(async () => {
  await browser?.close();
  await site?.close();
  await service?.close();
});

const cloudDialog = (page) => page.locator("dialog.cloud-dialog");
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
