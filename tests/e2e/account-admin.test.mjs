// The account page in the real desktop editor (the cloud test build, against
// the fake account service over HTTPS), step by step as a person works it:
// an administrator edits a user's limits and expiry, disables and activates
// the user again, sets an IP allowlist, imports three users, pages through
// the sign-in history in two time zones and deletes a user; then a regular
// user sees only their own account and changes their password; then the
// views again in Chinese. Every step is also done in Chromium against a
// second fake seeded alike (account-mirror.mjs): it tells where the controls
// are and how the window should look after the step. What happened is read
// from the desktop's service; the window's pictures are kept in the artifacts.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { after, before, describe, test } from "node:test";

import { AccountMirror } from "./account-mirror.mjs";
import { focusedDesktop, skipWithoutCloudBuild, startCloudEditor, startCloudService, waitingForPort } from "./cloud-desktop.mjs";
import { chooseLanguage, sandbox, sleep, storedValues, waitFor } from "./lib.mjs";
import { grown } from "./screen-reference.mjs";
import { unevenPixels } from "./window-image.mjs";

const SIZE = { width: 1440, height: 900 };
// Both services stand at the same moment, so that dates and sign-in times agree.
const NOW = Date.UTC(2026, 4, 20, 2, 0, 0) / 1000;
const clock = () => NOW;
const rootPassword = "root-secret-7719";
const ottoPassword = "otto-secret-3310";
const results = ["success", "invalid_credentials", "success", "locked", "disabled"];

/** The same accounts and 450 earlier sign-in attempts, an hour apart, in either service. */
function seed(service) {
  service.addUser({ username: "root", password: rootPassword, role: "admin" });
  for (const name of ["gina", "hugo", "iris"]) {
    service.addUser({ username: name, password: `${name}-pass-4410`, maxProjects: 3, expiresAt: NOW + 200 * 86400 });
  }
  service.addUser({ username: "otto", password: ottoPassword, maxStorageBytes: 64 * 1048576 });
  const names = ["gina", "otto", "hugo", "root"];
  for (let index = 0; index < 450; index++) {
    service.history.push({
      id: 100_000 - index,
      username: names[index % 4],
      ip: `198.51.100.${index % 250}`,
      occurredAt: NOW - 3600 * (index + 1) - 17 * index,
      result: results[index % 5],
    });
  }
}

/** Puts the text on the clipboard, as copying cells from a spreadsheet does. */
function copyToClipboard(text) {
  return new Promise((done, fail) => {
    const child = spawn("xclip", ["-selection", "clipboard"], { stdio: ["pipe", "ignore", "ignore"] });
    child.on("error", fail);
    child.on("exit", (code) => (code === 0 ? done() : fail(new Error(`xclip exited with ${code}`))));
    child.stdin.end(text);
  });
}

describe("the account page on the desktop, step by step", { skip: skipWithoutCloudBuild }, () => {
  let service;
  let mirror;
  let box;
  let editor;
  let desktop;

  before(async () => {
    service = await startCloudService({ clock });
    seed(service);
    mirror = await AccountMirror.open(SIZE, { clock }, seed);
    box = sandbox("account-admin");
  }, waitingForPort);

  after(async () => {
    if (editor) await editor.kill();
    await mirror?.close();
    await service?.close();
  });

  const page = () => mirror.page;
  const account = (name) => [...service.users.values()].find((user) => user.username === name);
  const requestsOf = (method, pattern) => service.requests.filter((request) => request.method === method && pattern.test(request.path));
  const notice = () => page().locator(".management-content > .admin-status, .management-content > .cloud-error");
  const row = (name) => page().locator(".admin-user-row", { has: page().getByText(name, { exact: true }) });
  const dialog = () => page().locator("dialog.admin-dialog");
  const historyTable = () => page().locator(".login-history-table");

  async function startEditor(prefix) {
    editor = startCloudEditor(box);
    desktop = await focusedDesktop(editor, box, mirror, prefix);
    return desktop;
  }

  async function closeEditor() {
    await desktop.close();
    editor = undefined;
  }

  /** Signs in on both sides; waits for the desktop's cloud library read. */
  async function signIn(username, password) {
    const reads = requestsOf("GET", /^\/api\/library\/saved$/).length;
    await desktop.click(mirror.places.accountButton);
    await sleep(500);
    await desktop.type(username);
    await desktop.key("Tab");
    await desktop.type(password);
    await desktop.key("Return");
    await waitFor(() => requestsOf("GET", /^\/api\/library\/saved$/).length > reads, { what: "the cloud library read" });
    await sleep(700);

    await page().locator(".cloud-account-button").click();
    const form = page().locator("dialog.cloud-dialog");
    await form.locator("input").nth(0).fill(username);
    await form.locator('input[type="password"]').fill(password);
    await form.locator('button[type="submit"]').click();
    await form.waitFor({ state: "detached" });
  }

  /** Signs out on both sides (the account menu's last entry). */
  async function signOut() {
    const leaving = requestsOf("DELETE", /^\/api\/session$/).length;
    await desktop.click(mirror.places.accountButton);
    await sleep(400);
    await desktop.key("Down", "Down", "Return");
    await waitFor(() => requestsOf("DELETE", /^\/api\/session$/).length > leaving, { what: "the sign-out request" });
    await sleep(500);
    await page().locator(".cloud-account-button").click();
    await page().getByRole("menuitem").last().click();
    await page().locator(".cloud-account-button:not(.signed-in)").waitFor();
  }

  /**
   * Account menu, Manage (its first entry), on both sides; waits for what the
   * page reads first (`firstRead`) and for the mirror's page to show `shown`,
   * keeping the look `name` of the page's content.
   */
  async function openAccountPage(firstRead, shown, name) {
    const loads = requestsOf("GET", firstRead).length;
    await desktop.click(mirror.places.accountButton);
    await sleep(500);
    await desktop.key("Return");
    await waitFor(() => requestsOf("GET", firstRead).length > loads, { what: "the account page's first read" });
    await mirror.step(
      name,
      async () => {
        await page().locator(".cloud-account-button").click();
        await page().getByRole("menuitem").first().click();
      },
      () => shown().waitFor(),
      () => page().locator(".management-content"),
    );
  }

  /** Clicks on the desktop where the mirror's page has the control now. */
  async function clickAsMirror(locator) {
    await desktop.click(await mirror.at(locator));
    await sleep(500);
  }

  test("an administrator edits a user's limits and expiry; the table shows them", async () => {
    await startEditor("account-admin");
    await signIn("root", rootPassword);
    await openAccountPage(/^\/api\/admin\/users\/directory$/, () => row("otto"), "users");
    await desktop.shows("users", "after");
    await desktop.shoot("users-en");

    const gina = account("gina");
    await clickAsMirror(page().getByRole("button", { name: "Edit user gina" }));
    // The name is focused; then the new password, the project limit, the storage limit and the expiry.
    await desktop.key("Tab", "Tab", "ctrl+a");
    await desktop.type("7");
    await desktop.key("Tab", "ctrl+a");
    await desktop.type("512");
    await desktop.key("Tab");
    // WebKitGTK draws the date-time field in parts (month, day, year, hours,
    // minutes, seconds); typing replaces a part and the arrow key moves on.
    for (const [index, part] of ["02", "03", "2032", "04", "05", "06"].entries()) {
      if (index > 0) await desktop.key("Right");
      await desktop.type(part);
    }
    await sleep(300);
    await desktop.shoot("edit-user-en");
    await desktop.key("Return");
    await waitFor(() => gina.maxProjects === 7, { what: "the new project limit" });
    assert.equal(gina.maxStorageBytes, 512 * 1048576);
    // 04:05:06 in the service's zone, Asia/Shanghai, is 20:05:06 UTC the day before.
    assert.equal(gina.expiresAt, Date.UTC(2032, 1, 2, 20, 5, 6) / 1000);
    assert.equal(gina.password, "gina-pass-4410");
    const edit = JSON.parse(requestsOf("PUT", new RegExp(`^/api/admin/users/${gina.id}$`)).at(-1).body);
    assert.equal("role" in edit, false, "an unchanged role is not sent");

    await mirror.step(
      "edited",
      async () => {
        await page().getByRole("button", { name: "Edit user gina" }).click();
        await dialog().locator('input[name="projects"]').fill("7");
        await dialog().locator('input[name="storage"]').fill("512");
        await dialog().locator('input[name="expiresAt"]').fill("2032-02-03T04:05:06");
        await dialog().getByRole("button", { name: "Save" }).click();
      },
      () => dialog().waitFor({ state: "detached" }),
      () => page().locator(".management-content"),
    );
    await desktop.shows("edited", "after");
    await desktop.shoot("edited-en");
  });

  test("an administrator disables a user and activates them again", async () => {
    const hugo = account("hugo");
    for (const [label, active] of [["Disable account hugo", false], ["Activate account hugo", true]]) {
      const button = page().getByRole("button", { name: label });
      await clickAsMirror(button);
      await waitFor(() => hugo.active === active, { what: `hugo ${active ? "active" : "disabled"}` });
      await mirror.step(
        `hugo ${active ? "active" : "disabled"}`,
        () => button.click(),
        () => notice().getByText(active ? "Activated account “hugo”." : "Disabled account “hugo”.").waitFor(),
        () => page().locator(".management-content"),
      );
      await desktop.shows(`hugo ${active ? "active" : "disabled"}`, "after");
      await desktop.shoot(active ? "activated-en" : "disabled-en");
    }
  });

  test("an administrator sets a user's IP allowlist", async () => {
    const gina = account("gina");
    const button = page().getByRole("button", { name: "Edit the IP allowlist for gina" });
    const reads = requestsOf("GET", new RegExp(`^/api/users/${gina.id}/ip-allowlist$`)).length;
    await clickAsMirror(button);
    await waitFor(() => requestsOf("GET", new RegExp(`^/api/users/${gina.id}/ip-allowlist$`)).length > reads, { what: "the allowlist read" });
    await button.click();
    const area = dialog().locator("textarea");
    await waitFor(() => area.isEnabled(), { what: "the mirror's allowlist" });
    await desktop.click(await mirror.at(area));
    await desktop.type("203.0.113.7");
    await desktop.key("Return");
    await desktop.type("2001:db8::5");
    await sleep(300);
    await desktop.shoot("allowlist-en");
    // The text area, then Save.
    await desktop.key("Tab", "Return");
    await waitFor(() => gina.ipAllowlist.length === 2, { what: "the saved allowlist" });
    assert.deepEqual(gina.ipAllowlist, ["203.0.113.7", "2001:db8::5"]);

    await mirror.step(
      "allowlist saved",
      async () => {
        await area.fill("203.0.113.7\n2001:db8::5");
        await dialog().getByRole("button", { name: "Save" }).click();
      },
      () => notice().getByText("IP allowlist saved.").waitFor(),
      () => page().locator(".management-content"),
    );
    await desktop.shows("allowlist saved", "after");
  });

  test("an administrator imports three users from pasted rows", async () => {
    const rows = "jane\tjane-pass-0001\t5\t100\nkurt\tkurt-pass-0002\t\t\nlena\tlena-pass-0003\t2\n";
    const created = requestsOf("POST", /^\/api\/admin\/users\/batch$/).length;
    await clickAsMirror(page().getByRole("button", { name: "Import users" }));
    // The text area has the focus: the rows are pasted, as from a spreadsheet.
    await copyToClipboard(rows);
    await desktop.key("ctrl+v");
    await sleep(600);
    await desktop.shoot("import-en");

    await page().getByRole("button", { name: "Import users" }).click();
    await mirror.step(
      "import preview",
      () => dialog().locator("textarea").fill(rows),
      () => dialog().locator(".admin-batch-preview").waitFor(),
      () => dialog(),
    );
    await desktop.shows("import preview", "after");

    // From the text area, Import users.
    await desktop.key("Tab", "Return");
    await waitFor(() => requestsOf("POST", /^\/api\/admin\/users\/batch$/).length > created, { what: "the import" });
    await waitFor(() => account("lena"), { what: "the imported users" });
    assert.deepEqual(
      ["jane", "kurt", "lena"].map((name) => [account(name).maxProjects, account(name).maxStorageBytes, account(name).password]),
      [
        [5, 100 * 1048576, "jane-pass-0001"],
        [null, null, "kurt-pass-0002"],
        [2, null, "lena-pass-0003"],
      ],
    );
    await mirror.step(
      "imported",
      () => dialog().getByRole("button", { name: "Import users" }).click(),
      () => dialog().waitFor({ state: "detached" }),
      () => page().locator(".management-content"),
    );
    await desktop.shows("imported", "after");
    await desktop.shoot("imported-en");
  });

  test("an administrator pages through the sign-in history in the service's zone and in UTC", async () => {
    const queries = () => requestsOf("GET", /^\/api\/login-history/).map((request) => new URL(request.path, "https://service.invalid").searchParams);
    const asked = queries().length;
    await clickAsMirror(page().getByRole("button", { name: "Sign-in history" }));
    await waitFor(() => queries().length > asked, { what: "the first history page" });
    const historyStep = (name, act) =>
      mirror.step(
        name,
        act,
        async () => {
          await page().locator(".login-history[aria-busy='false']").waitFor();
          await historyTable().waitFor();
        },
        () => page().locator(".management-content"),
      );
    await historyStep("history 1", () => page().getByRole("button", { name: "Sign-in history" }).click());
    await desktop.shows("history 1", "after");
    await desktop.shoot("history-en");

    // The empty start time shows nothing, not a time nobody chose: inside
    // its border the field is plain.
    const inside = grown(await page().locator(".login-history-time-input").first().boundingBox(), -5);
    const marks = unevenPixels(await desktop.grab(), inside);
    assert.equal(marks, 0, `the empty start time field shows ${marks} marked pixels`);

    // Page 2 in the service's zone: the cursor is the last id of page 1.
    await clickAsMirror(page().getByRole("button", { name: "Next" }));
    await waitFor(() => queries().at(-1).get("before") === String(100_000 - 199), { what: "the second page" });
    await historyStep("history 2", () => page().getByRole("button", { name: "Next" }).click());
    await desktop.shows("history 2", "after");
    await desktop.shoot("history-2-en");

    // The display zone UTC, picked in its list: the same entries, their times eight hours earlier.
    await clickAsMirror(page().locator(".login-history-zone"));
    await desktop.key("Down", "Return");
    await sleep(500);
    await historyStep("history 2 utc", () => page().locator(".login-history-zone").selectOption("UTC"));
    await desktop.shows("history 2 utc", "after");
    await desktop.shoot("history-2-utc-en");

    // Page 3 in UTC, then back to page 2.
    await clickAsMirror(page().getByRole("button", { name: "Next" }));
    await waitFor(() => queries().at(-1).get("before") === String(100_000 - 399), { what: "the third page" });
    await historyStep("history 3 utc", () => page().getByRole("button", { name: "Next" }).click());
    await desktop.shows("history 3 utc", "after");
    await clickAsMirror(page().getByRole("button", { name: "Previous" }));
    await waitFor(() => queries().at(-1).get("before") === String(100_000 - 199), { what: "the second page again" });
    await historyStep("history 2 utc again", () => page().getByRole("button", { name: "Previous" }).click());
    await desktop.shows("history 2 utc again", "after");
    assert.ok(queries().every((query) => query.get("pageSize") === "200"));
  });

  test("an administrator deletes a user", async () => {
    const users = page().getByRole("button", { name: "User management" });
    const loads = requestsOf("GET", /^\/api\/admin\/users\/directory$/).length;
    await clickAsMirror(users);
    await waitFor(() => requestsOf("GET", /^\/api\/admin\/users\/directory$/).length > loads, { what: "the user directory" });
    await users.click();
    await row("iris").waitFor();
    await sleep(500);

    const remove = page().getByRole("button", { name: "Delete user iris" });
    await clickAsMirror(remove);
    await desktop.shoot("delete-en");
    // Cancel has the focus; Delete is next.
    await desktop.key("Tab", "Return");
    await waitFor(() => !account("iris"), { what: "the deleted account" });
    assert.ok(account("hugo"));
    await mirror.step(
      "deleted",
      async () => {
        await remove.click();
        await dialog().getByRole("button", { name: "Delete" }).click();
      },
      () => dialog().waitFor({ state: "detached" }),
      () => page().locator(".management-content"),
    );
    await desktop.shows("deleted", "after");
    await desktop.shoot("deleted-en");
    // Back to the editor, signed out.
    await desktop.click(await mirror.at(page().getByRole("button", { name: "Back to editor" })));
    await page().getByRole("button", { name: "Back to editor" }).click();
    await sleep(800);
    await signOut();
  });

  test("a regular user sees only their own account and changes their password, staying signed in", async () => {
    await signIn("otto", ottoPassword);
    const otto = account("otto");
    await openAccountPage(/^\/api\/login-history/, historyTable, "own page");
    assert.equal(requestsOf("GET", /^\/api\/admin\//).filter((request) => request.authorization && service.tokens.get(request.authorization.slice(7)) === otto.id).length, 0);
    const own = requestsOf("GET", /^\/api\/login-history/).at(-1);
    assert.equal(service.tokens.get(own.authorization.slice(7)), otto.id);
    await desktop.shows("own page", "after");
    await desktop.shoot("own-page-en");

    const oldToken = own.authorization.slice(7);
    await clickAsMirror(page().getByRole("button", { name: "Change password" }));
    // The current password is focused; then the new one and its confirmation.
    await desktop.type(ottoPassword);
    await desktop.key("Tab");
    await desktop.type("otto-renewed-5120");
    await desktop.key("Tab");
    await desktop.type("otto-renewed-5120");
    await sleep(300);
    await desktop.shoot("password-en");
    await desktop.key("Return");
    await waitFor(() => otto.password === "otto-renewed-5120", { what: "the new password" });
    assert.equal(service.tokens.has(oldToken), false, "the old token is ended");
    await mirror.step(
      "password changed",
      async () => {
        await page().getByRole("button", { name: "Change password" }).click();
        await dialog().locator('input[name="currentPassword"]').fill(ottoPassword);
        await dialog().locator('input[name="newPassword"]').fill("otto-renewed-5120");
        await dialog().locator('input[name="confirmation"]').fill("otto-renewed-5120");
        await dialog().getByRole("button", { name: "Save new password" }).click();
      },
      () => notice().getByText("Password changed.").waitFor(),
      () => page().locator(".management-content"),
    );
    await desktop.shows("password changed", "after");
    await desktop.shoot("password-changed-en");

    // Still signed in, with the new token: refreshing the history asks with it.
    const asked = requestsOf("GET", /^\/api\/login-history/).length;
    await clickAsMirror(page().getByRole("button", { name: "Refresh sign-in history" }));
    await waitFor(() => requestsOf("GET", /^\/api\/login-history/).length > asked, { what: "the refreshed history" });
    const renewed = requestsOf("GET", /^\/api\/login-history/).at(-1).authorization.slice(7);
    assert.notEqual(renewed, oldToken);
    assert.equal(service.tokens.get(renewed), otto.id);
    await closeEditor();
    await page().getByRole("button", { name: "Back to editor" }).click();
    await page().locator(".cloud-account-button").click();
    await page().getByRole("menuitem").last().click();
    await page().locator(".cloud-account-button:not(.signed-in)").waitFor();
    // The display zone picked by the administrator stays in the page's storage.
    assert.equal((await storedValues(box.home))["vellicor.loginHistory.timeZone"], "UTC");
  });

  test("the views in Chinese", async () => {
    await startEditor("account-admin");
    await chooseLanguage(desktop.window, "Down");
    await page().getByRole("combobox", { name: "Language" }).selectOption("zh-CN");
    await signIn("root", rootPassword);
    await openAccountPage(/^\/api\/admin\/users\/directory$/, () => row("otto"), "users zh");
    await desktop.shows("users zh", "after");
    await desktop.shoot("users-zh");

    /** Opens a dialog from a control of the page, keeps its picture and closes it with Escape. */
    const dialogShot = async (locator, name) => {
      await clickAsMirror(locator);
      await sleep(500);
      await desktop.shoot(name);
      await desktop.key("Escape");
      await sleep(400);
    };
    await dialogShot(page().getByRole("button", { name: "编辑用户 gina" }), "edit-user-zh");
    await dialogShot(page().getByRole("button", { name: "设置账号 gina 的 IP 白名单" }), "allowlist-zh");
    await dialogShot(page().getByRole("button", { name: "批量添加用户" }), "import-zh");
    await copyToClipboard("mona\tmona-pass-0004\t1\t0.5\nnils\tshort\n");
    await clickAsMirror(page().getByRole("button", { name: "批量添加用户" }));
    await desktop.key("ctrl+v");
    await sleep(600);
    await desktop.shoot("import-errors-zh");
    await desktop.key("Escape");
    await sleep(400);
    await dialogShot(page().getByRole("button", { name: "删除用户 hugo" }), "delete-zh");
    assert.ok(account("hugo") && !account("mona"), "the dialogs closed with nothing done");

    await clickAsMirror(page().getByRole("button", { name: "登录日志" }));
    await mirror.step(
      "history zh",
      () => page().getByRole("button", { name: "登录日志" }).click(),
      () => historyTable().waitFor(),
      () => page().locator(".management-content"),
    );
    await desktop.shows("history zh", "after");
    await desktop.shoot("history-zh");
    await clickAsMirror(page().getByRole("button", { name: "返回编辑器" }));
    await page().getByRole("button", { name: "返回编辑器" }).click();
    await sleep(500);
    await signOut();

    await signIn("otto", "otto-renewed-5120");
    await openAccountPage(/^\/api\/login-history/, historyTable, "own page zh");
    await desktop.shows("own page zh", "after");
    await desktop.shoot("own-page-zh");
    await dialogShot(page().getByRole("button", { name: "更改密码" }), "password-zh");
    await dialogShot(page().getByRole("button", { name: "IP 白名单" }), "own-allowlist-zh");
    await closeEditor();
  });
});
