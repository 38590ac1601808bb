// The account page inside the application in real Chromium, against the fake
// account service over HTTPS: the account menu opens it in place of the
// editor and the back button returns, a regular account sees its own
// sign-in history and allowlist, the first-sign-in advice leads to the
// password change, and a new own password set by an administrator ends the
// session. Times beyond what a date holds are an incompatible reply, and a
// view that fails while rendering gives way to a short error that closes,
// with the editor, its document and the draft kept.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchForAccountFake, startAccountFake } from "./account-fake-lib.mjs";
import { screenshot, serve } from "./lib.mjs";
import { APP_PAGE, canvasReady, openApp, settled, stateLabel, storedDraft, tabTitles, undoButton } from "./app-lib.mjs";


let service;
let site;
let browser;

before(async () => {
  service = await startAccountFake();
  service.addUser({ username: "root", password: "root-pass-9931", role: "admin" });
  service.addUser({ username: "nina", password: "nina-initial-1", firstLogin: true });
  service.addUser({ username: "otto", password: "otto-pass-5521" });
  site = await serve(APP_PAGE);
  browser = await launchForAccountFake(service);
});

after(async () => {
  await browser?.close();
  await site?.close();
  await service?.close();
});

const account = (name) => [...service.users.values()].find((user) => user.username === name);
const managementPage = (page) => page.getByRole("main", { name: "Manage" });

async function signIn(page, username, password) {
  await page.getByRole("button", { name: "Sign in to cloud" }).click();
  const dialog = page.locator("dialog.cloud-dialog");
  await dialog.getByLabel("Username").fill(username);
  await dialog.getByLabel("Password").fill(password);
  await dialog.getByRole("button", { name: "Sign in" }).click();
  await dialog.waitFor({ state: "detached" });
}

async function openAccountPage(page, username) {
  await page.getByRole("button", { name: username, exact: true }).click();
  await page.getByRole("menuitem", { name: "Manage" }).click();
  await managementPage(page).waitFor();
}

/** Whether the editor below can be seen or focused. */
const editorState = (page) =>
  page.locator(".editor").evaluate((editor) => ({ inert: editor.inert, visibility: getComputedStyle(editor).visibility }));

test("an administrator opens the account page from the account menu, adds a user and returns to the editor", async () => {
  const { page, context, problems } = await openApp(browser, site.url);
  await signIn(page, "root", "root-pass-9931");
  await openAccountPage(page, "root");

  assert.deepEqual(await editorState(page), { inert: true, visibility: "hidden" });
  // The page's title takes the focus; the editor's buttons are out of reach.
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Manage");
  const list = page.getByRole("list", { name: "Regular users list" });
  await list.locator(".admin-user-row").first().waitFor();

  await page.getByRole("button", { name: "Add user" }).click();
  const dialog = page.getByRole("dialog", { name: "Add user" });
  await dialog.getByLabel("Username").fill("gina");
  await dialog.getByLabel("Initial password").fill("gina-pass-77");
  await dialog.getByRole("button", { name: "Add user" }).click();
  await dialog.waitFor({ state: "detached" });
  await list.locator(".admin-user-row", { hasText: "gina" }).waitFor();
  assert.equal(account("gina").role, "user");
  await screenshot(page, "account-app-admin-en");

  await page.getByRole("button", { name: "Back to editor" }).click();
  await managementPage(page).waitFor({ state: "detached" });
  assert.deepEqual(await editorState(page), { inert: false, visibility: "visible" });
  await page.waitForFunction(() => document.activeElement?.textContent === "root");
  // Still signed in: the account menu names the account.
  await page.getByRole("button", { name: "root", exact: true }).waitFor();
  assert.deepEqual(problems, []);
  await context.close();
});

test("a new own password set by an administrator ends the session; the account menu asks for a new sign-in", async () => {
  service.addUser({ username: "vera", password: "vera-pass-1234", role: "admin" });
  const { page, context } = await openApp(browser, site.url);
  await signIn(page, "vera", "vera-pass-1234");
  await openAccountPage(page, "vera");

  await page.getByRole("button", { name: "Edit user vera" }).click();
  const dialog = page.getByRole("dialog", { name: "Edit user" });
  await dialog.getByText("Changing your password requires signing in again.").waitFor();
  await dialog.getByLabel("New password (leave blank to keep)").fill("vera-new-pass-5678");
  await dialog.getByRole("button", { name: "Save" }).click();

  await managementPage(page).waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Sign in to cloud" }).waitFor();
  assert.deepEqual(await editorState(page), { inert: false, visibility: "visible" });
  assert.equal(account("vera").password, "vera-new-pass-5678");
  await signIn(page, "vera", "vera-new-pass-5678");
  await page.getByRole("button", { name: "vera", exact: true }).waitFor();
  await context.close();
});

test("after a first sign-in the advice opens the password change; the new token carries the session on", async () => {
  const { page, context, problems } = await openApp(browser, site.url);
  await signIn(page, "nina", "nina-initial-1");

  const advice = page.locator(".toast-password-advice");
  await advice.getByText("This is your first sign-in. We recommend changing your initial password.").waitFor();
  await screenshot(page, "account-app-advice-en");
  await advice.getByRole("button", { name: "Change password" }).click();

  await managementPage(page).waitFor();
  const dialog = page.getByRole("dialog", { name: "Change password" });
  await dialog.getByLabel("Current password").fill("nina-initial-1");
  await dialog.getByLabel("New password", { exact: true }).fill("nina-better-22");
  await dialog.getByLabel("Confirm new password").fill("nina-better-22");
  await dialog.getByRole("button", { name: "Save new password" }).click();
  await dialog.waitFor({ state: "detached" });
  await managementPage(page).getByText("Password changed.").waitFor();
  assert.equal(account("nina").password, "nina-better-22");

  // The page goes on under the renewed session: the own allowlist loads.
  await page.getByRole("button", { name: "IP allowlist" }).click();
  const allowlist = page.getByRole("dialog", { name: "IP allowlist" });
  await allowlist.getByLabel("Allowlisted IP addresses").fill("198.51.100.7");
  await allowlist.getByRole("button", { name: "Save" }).click();
  await allowlist.waitFor({ state: "detached" });
  assert.deepEqual(account("nina").ipAllowlist, ["198.51.100.7"]);

  await page.getByRole("button", { name: "Back to editor" }).click();
  await managementPage(page).waitFor({ state: "detached" });
  // The renewal switched the advice off; the session stays.
  assert.equal(await advice.count(), 0);
  await page.getByRole("button", { name: "nina", exact: true }).waitFor();
  assert.deepEqual(problems, []);
  await context.close();
});

test("a regular account sees its own sign-in history and allowlist, and Change later puts the advice away", async () => {
  service.addUser({ username: "pia", password: "pia-initial-11", firstLogin: true });
  // Another account's attempt, which pia must not see.
  service.history.push({ id: 1_000_000, username: "otto", ip: "192.0.2.1", occurredAt: Math.floor(Date.now() / 1000), result: "invalid_credentials" });
  const { page, context, problems } = await openApp(browser, site.url);
  await signIn(page, "pia", "pia-initial-11");
  await page.locator(".toast-password-advice").getByRole("button", { name: "Change later" }).click();
  assert.equal(await page.locator(".toast-password-advice").count(), 0);

  await openAccountPage(page, "pia");
  const pageMain = managementPage(page);
  const history = pageMain.getByRole("region", { name: "Sign-in entries" });
  await history.waitFor();
  const own = service.history.filter((entry) => entry.username === "pia").length;
  assert.ok(own >= 1 && own < service.history.length);
  assert.equal(await history.locator("tbody tr").count(), own);
  // Only the account's own attempts, and no user-name column.
  assert.equal(await history.getByRole("columnheader", { name: "Username" }).count(), 0);
  assert.equal(await pageMain.locator(".cloud-error").count(), 0);
  await pageMain.getByText("Cloud project storage").waitFor();
  assert.equal(await pageMain.getByRole("button", { name: "User management" }).count(), 0);

  await page.getByRole("button", { name: "IP allowlist" }).click();
  const allowlist = page.getByRole("dialog", { name: "IP allowlist" });
  await allowlist.getByLabel("Allowlisted IP addresses").waitFor();
  assert.equal(await allowlist.locator(".cloud-error").count(), 0);
  await screenshot(page, "account-app-user-en");
  assert.deepEqual(problems, []);
  await context.close();
});

const incompatible = "The server returned an incompatible response.";

test("an account created, or a sign-in made, at a second no date holds is an incompatible reply, and the account page stays", async () => {
  const far = service.addUser({ username: "far", password: "far-pass-4711" });
  far.createdAt = Number.MAX_SAFE_INTEGER;
  const entry = { id: 3_000_000, username: "far", ip: "192.0.2.9", occurredAt: Number.MAX_SAFE_INTEGER, result: "success" };
  service.history.push(entry);
  try {
    const { page, context, problems } = await openApp(browser, site.url);
    await signIn(page, "root", "root-pass-9931");
    await openAccountPage(page, "root");
    const pageMain = managementPage(page);
    await pageMain.locator(".cloud-error").waitFor();
    assert.equal(await pageMain.locator(".cloud-error").innerText(), incompatible);

    await pageMain.getByRole("button", { name: "Sign-in history" }).click();
    const history = pageMain.locator(".login-history");
    await history.locator(".cloud-error").waitFor();
    assert.equal(await history.locator(".cloud-error").innerText(), incompatible);
    assert.equal(await history.getByRole("region", { name: "Sign-in entries" }).count(), 0);
    assert.equal(await page.locator(".render-error").count(), 0);

    await page.getByRole("button", { name: "Back to editor" }).click();
    await pageMain.waitFor({ state: "detached" });
    assert.deepEqual(await editorState(page), { inert: false, visibility: "visible" });
    assert.deepEqual(problems, []);
    await context.close();
  } finally {
    service.users.delete(far.id);
    service.history.splice(service.history.indexOf(entry), 1);
  }
});

/** The next upload that carries an unhandled error of the page, as the events it sends. */
const unhandledErrorUpload = (page) =>
  page
    .waitForRequest((request) => request.method() === "POST" && request.url().endsWith("/api/events") && (request.postData() ?? "").includes("UNHANDLED_ERROR"))
    .then((request) => JSON.parse(request.postData()).events);

/** Makes a function of the page's platform throw as an invalid date does, until `restore`. */
const breakPlatform = (page, which) =>
  page.evaluate((name) => {
    const fail = () => {
      throw new RangeError("Invalid time value");
    };
    window.restorePlatform = {
      toLocaleString: () => {
        const original = Date.prototype.toLocaleString;
        Date.prototype.toLocaleString = fail;
        return () => (Date.prototype.toLocaleString = original);
      },
      dateFormat: () => {
        const original = Object.getOwnPropertyDescriptor(Intl.DateTimeFormat.prototype, "format");
        Object.defineProperty(Intl.DateTimeFormat.prototype, "format", { configurable: true, get: () => fail });
        return () => Object.defineProperty(Intl.DateTimeFormat.prototype, "format", original);
      },
      scrollIntoView: () => {
        const original = Element.prototype.scrollIntoView;
        Element.prototype.scrollIntoView = fail;
        return () => (Element.prototype.scrollIntoView = original);
      },
    }[name]();
  }, which);
const restorePlatform = (page) => page.evaluate(() => window.restorePlatform());

/** The middle of each card on the canvas, in client pixels. */
const cardMiddles = (page) =>
  page.$$eval(".react-flow__node", (cards) =>
    cards.map((card) => {
      const box = card.getBoundingClientRect();
      return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
    }),
  );

/** What of the editor a person could see: its drawn elements, and those the window shows at the given points. */
const editorShowing = (page, points) =>
  page.evaluate((points) => {
    const editor = document.querySelector(".editor");
    const drawn = [...editor.querySelectorAll("*")].filter((element) => element.checkVisibility({ visibilityProperty: true }));
    const hit = points.flatMap(({ x, y }) => document.elementsFromPoint(x, y)).filter((element) => editor.contains(element));
    return [...new Set([...drawn, ...hit])].map((element) => element.getAttribute("class") ?? element.localName);
  }, points);

/** Opens the account page while the sign-in history cannot show its times, and checks that its error hides the whole editor. */
async function failAccountPage(page, language) {
  const en = language === "en";
  const card = page.locator(".react-flow__node");
  await card.waitFor();
  await canvasReady(page);
  await settled(page, card);
  const cards = await cardMiddles(page);
  assert.equal(cards.length, 1);
  await breakPlatform(page, "dateFormat");
  await page.getByRole("button", { name: "otto", exact: true }).click();
  await page.getByRole("menuitem", { name: en ? "Manage" : "管理" }).click();
  const failure = page.locator(".render-error");
  await failure.waitFor();
  assert.equal(await managementPage(page).count(), 0);
  assert.equal((await editorState(page)).inert, true, "the editor waits under the error as under the page");
  // Nothing of the editor shows around the error: no card, wire, header, toolbar or panel.
  assert.deepEqual(await editorShowing(page, cards), []);
  await screenshot(page, `render-error-page-${language}`);
  await restorePlatform(page);
  await failure.getByRole("button", { name: en ? "Close" : "关闭" }).click();
  await failure.waitFor({ state: "detached" });
  assert.deepEqual(await editorState(page), { inert: false, visibility: "visible" });
  // The canvas comes back as it was left.
  assert.deepEqual(await cardMiddles(page), cards);
}

test("a dialog, the account page or the editor failing while it renders shows a short error that closes; the document, its draft and the editor stay", async () => {
  const owner = account("otto");
  const id = crypto.randomUUID();
  const card = { id: "grind", type: "task", position: { x: 0, y: 0 }, data: { title: "Grind", kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [], outputs: [], collapsed: false } };
  const document = { format: "vellicor", version: 1, name: "Mill", nodes: [card], edges: [], templates: [], libraryGroups: [], customColors: [], canvases: [] };
  service.projects.set(id, { id, ownerId: owner.id, name: "Mill", revision: 1, updatedAt: 1_760_000_000, document });
  const { page, context, problems } = await openApp(browser, site.url);
  await signIn(page, "otto", "otto-pass-5521");
  const cloudDialog = page.locator("dialog.cloud-dialog");
  const openCloudProjects = async () => {
    await page.getByRole("button", { name: "otto", exact: true }).click();
    await page.getByRole("menuitem", { name: "Cloud project" }).click();
  };
  await openCloudProjects();
  await cloudDialog.getByRole("button", { name: "Open cloud project Mill" }).click();
  await cloudDialog.waitFor({ state: "detached" });
  const name = page.getByLabel("Project name");
  await name.fill("Mill edited");
  assert.equal(await stateLabel(page), "Unsaved");
  // A cloud project keeps no draft while it is open.
  assert.notEqual(JSON.parse((await storedDraft(page)).contents).name, "Mill edited");

  // The cloud dialog's list shows each project's time.
  const failure = page.locator(".render-error");
  let upload = unhandledErrorUpload(page);
  await breakPlatform(page, "toLocaleString");
  await openCloudProjects();
  await failure.waitFor();
  assert.equal(await failure.locator("p").innerText(), "This view could not be shown. Your project is unaffected.");
  assert.equal(await cloudDialog.count(), 0);
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Close");
  const events = await upload;
  assert.deepEqual(events.filter((event) => event.name === "error").map((event) => event.attributes), [{ module: "app", code: "UNHANDLED_ERROR", count: 1 }]);
  const draft = await storedDraft(page);
  assert.deepEqual([JSON.parse(draft.contents).name, draft.dirty], ["Mill edited", true]);
  await screenshot(page, "render-error-dialog-en");
  await restorePlatform(page);
  await failure.getByRole("button", { name: "Close" }).click();
  await failure.waitFor({ state: "detached" });
  await name.fill("Mill edited again");
  await undoButton(page).click();
  assert.equal(await name.inputValue(), "Mill edited");
  await openCloudProjects();
  await cloudDialog.getByRole("button", { name: "Open cloud project Mill" }).waitFor();
  await cloudDialog.getByRole("button", { name: "Close cloud panel" }).click();
  await cloudDialog.waitFor({ state: "detached" });

  // The account page's sign-in history shows each sign-in's time.
  await failAccountPage(page, "en");
  await page.getByRole("button", { name: "otto", exact: true }).waitFor();
  await name.fill("Mill edited twice");
  assert.equal(await stateLabel(page), "Unsaved");

  // The tab strip scrolls a new canvas's tab into view.
  await breakPlatform(page, "scrollIntoView");
  await page.getByRole("button", { name: "New canvas" }).click();
  await failure.waitFor();
  assert.equal(await page.locator(".editor").count(), 0);
  assert.equal(JSON.parse((await storedDraft(page)).contents).canvases.length, 1, "the draft holds the new canvas");
  await restorePlatform(page);
  await failure.getByRole("button", { name: "Close" }).click();
  await page.locator(".editor").waitFor();
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2"]);
  assert.equal(await name.inputValue(), "Mill edited twice");
  await undoButton(page).click();
  assert.deepEqual(await tabTitles(page), ["Main canvas"]);

  // The same in Chinese.
  await page.getByLabel("Language").selectOption("zh-CN");
  await failAccountPage(page, "zh-CN");
  await breakPlatform(page, "scrollIntoView");
  await page.getByRole("button", { name: "新建画布" }).click();
  await failure.waitFor();
  assert.equal(await failure.locator("p").innerText(), "此视图无法显示，项目未受影响。");
  await screenshot(page, "render-error-editor-zh");
  await restorePlatform(page);
  await failure.getByRole("button", { name: "关闭" }).click();
  await page.locator(".editor").waitFor();

  // Chromium logs each failure that a view stood in for.
  assert.deepEqual(problems.filter((text) => !/Invalid time value/.test(text)), []);
  await context.close();
});

/** What makes an error look like one: its text, ground and frame colours. */
const look = (locator) =>
  locator.evaluate((element) => {
    const style = getComputedStyle(element);
    return { color: style.color, background: style.backgroundColor, border: style.borderTopColor };
  });

for (const [language, text] of [
  ["en", { manage: "Manage", password: "Change password", allowlist: "IP allowlist", importUsers: "Import users", mismatch: "The new passwords do not match." }],
  ["zh-CN", { manage: "管理", password: "更改密码", allowlist: "IP 白名单", importUsers: "批量添加用户", mismatch: "两次输入的新密码不一致。" }],
]) {
  test(`errors look alike: the account page's own and dialog errors take the red of the sign-in error (${language})`, async () => {
    const { page, context, problems } = await openApp(browser, site.url, { storage: { "vellicor.language": language } });
    // The sign-in error, in the cloud dialog.
    await page.locator(".cloud-account-button").click();
    const cloud = page.locator("dialog.cloud-dialog");
    await cloud.locator("input[name=username]").fill("root");
    await cloud.locator("input[name=password]").fill("not-the-password");
    await cloud.locator("button[type=submit]").click();
    const signInError = await look(cloud.getByRole("alert"));
    assert.notEqual(signInError.background, "rgba(0, 0, 0, 0)", "the sign-in error stands on a ground of its own");
    await cloud.locator("input[name=password]").fill("root-pass-9931");
    await cloud.locator("button[type=submit]").click();
    await cloud.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "root", exact: true }).click();
    await page.getByRole("menuitem", { name: text.manage }).click();
    const main = page.getByRole("main", { name: text.manage });
    await main.waitFor();

    // The own password change: the new passwords differ.
    await main.getByRole("button", { name: text.password, exact: true }).click();
    let dialog = page.getByRole("dialog", { name: text.password });
    await dialog.locator("input[name=currentPassword]").fill("root-pass-9931");
    await dialog.locator("input[name=newPassword]").fill("root-pass-0001");
    await dialog.locator("input[name=confirmation]").fill("root-pass-0002");
    await dialog.locator("button[type=submit]").click();
    const mismatch = dialog.getByRole("alert");
    assert.equal(await mismatch.textContent(), text.mismatch);
    assert.deepEqual(await look(mismatch), signInError, "the password dialog's error");
    await screenshot(page, `account-app-dialog-error-${language}`);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    // The own allowlist: the service refuses an address.
    await main.getByRole("button", { name: text.allowlist, exact: true }).click();
    dialog = page.getByRole("dialog", { name: text.allowlist });
    await dialog.locator("textarea:enabled").fill("not-an-address");
    await dialog.locator("button[type=submit]").click();
    assert.deepEqual(await look(dialog.getByRole("alert")), signInError, "the allowlist's refusal");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    // The import: its batch fails.
    service.fault("POST admin/users/batch", { status: 500, body: { code: "INTERNAL", message: "down" }, once: true });
    await main.getByRole("button", { name: text.importUsers, exact: true }).click();
    dialog = page.getByRole("dialog", { name: text.importUsers });
    await dialog.locator("textarea").fill("hana\thana-pass-1234");
    await dialog.locator("button[type=submit]").click();
    assert.deepEqual(await look(dialog.getByRole("alert")), signInError, "the failed import's notice");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    // The page's own notice: the directory cannot be read.
    service.fault("GET admin/users/directory", { status: 500, body: { code: "INTERNAL", message: "down" }, once: true });
    await main.locator(".admin-toolbar-actions button").first().click();
    assert.deepEqual(await look(main.getByRole("alert")), signInError, "the page's error");
    assert.equal(account("hana"), undefined);
    // Only the refusals asked for reach the console.
    assert.deepEqual(problems.filter((problem) => !/responded with a status of (401|422|500)\b/.test(problem)), []);
    await context.close();
  });
}

test("an error notice shows above the first-sign-in password advice", async () => {
  service.addUser({ username: "ruth", password: "ruth-initial-1", firstLogin: true });
  const { page, context, problems } = await openApp(browser, site.url);
  await signIn(page, "ruth", "ruth-initial-1");
  const advice = page.locator(".toast-password-advice");
  await advice.waitFor();

  // Saving a node as a preset twice: the second time its name is taken.
  await page.locator(".react-flow__node-task .task-heading").first().click();
  const save = page.locator(".inspector").getByRole("button", { name: "Save as preset" });
  await save.click();
  await save.click();
  const error = page.getByRole("alert").filter({ hasText: "A node with this name already exists in the library." });
  await error.waitFor();
  assert.equal(await advice.isVisible(), true, "the advice stays");
  const [errorBox, adviceBox] = [await error.boundingBox(), await advice.boundingBox()];
  assert.ok(errorBox.y + errorBox.height <= adviceBox.y, "the error stands above the advice, not over it");
  await screenshot(page, "account-app-advice-error-en");
  assert.deepEqual(problems, []);
  await context.close();
});
