// The account page in the real desktop editor (the cloud test build, against
// the fake account service over HTTPS), step by step as a person works it:
// an administrator edits a user's limits and expiry, disables and activates
// the user again, sets an IP allowlist, imports three users, pages through
// the sign-in history in two time zones, deletes a user and sets their own
// new password in the user form, which ends their session; then a regular
// user sees only their own account and changes their password, staying
// signed in. Every step is also done in Chromium against a second fake
// seeded alike (account-desk.mjs): it tells where the controls are and how
// the window should look after the step. What happened is read from the
// desktop's service; the window's pictures are kept in the artifacts.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { AccountDesk, copyToClipboard, ottoPassword, rootPassword } from "./account-desk.mjs";
import { skipWithoutCloudBuild } from "./cloud-desktop.mjs";
import { sleep, storedValues, waitFor } from "./lib.mjs";
import { grown } from "./screen-reference.mjs";
import { unevenPixels } from "./window-image.mjs";

const rootRenewed = "root-renewed-8841";

describe("the account page on the desktop, step by step", { skip: skipWithoutCloudBuild }, () => {
  let desk;

  before(async () => {
    desk = await AccountDesk.open("account-admin");
  });

  after(() => desk?.close());

  test("an administrator edits a user's limits and expiry; the table shows them", async () => {
    await desk.startEditor("account-admin");
    await desk.signIn("root", rootPassword);
    await desk.openAccountPage(/^\/api\/admin\/users\/directory$/, () => desk.row("otto"), "users");
    await desk.desktop.shows("users", "after");
    await desk.desktop.shoot("users-en");

    const gina = desk.account("gina");
    await desk.openDialog(desk.page().getByRole("button", { name: "Edit user gina" }));
    // The name is focused; then the new password, the project limit, the storage limit and the expiry.
    await desk.desktop.key("Tab", "Tab", "ctrl+a");
    await desk.desktop.type("7");
    await desk.desktop.key("Tab", "ctrl+a");
    await desk.desktop.type("512");
    await desk.desktop.key("Tab");
    await desk.desktop.enterDateTime(
      ["02", "03", "2032", "04", "05", "06"],
      () => gina.maxProjects === 7,
      "the new project limit",
      () => desk.desktop.shoot("edit-user-en"),
    );
    assert.equal(gina.maxStorageBytes, 512 * 1048576);
    // 04:05:06 in the service's zone, Asia/Shanghai, is 20:05:06 UTC the day before.
    assert.equal(gina.expiresAt, Date.UTC(2032, 1, 2, 20, 5, 6) / 1000);
    assert.equal(gina.password, "gina-pass-4410");
    const edit = JSON.parse(desk.requestsOf("PUT", new RegExp(`^/api/admin/users/${gina.id}$`)).at(-1).body);
    assert.equal("role" in edit, false, "an unchanged role is not sent");

    await desk.mirror.step(
      "edited",
      async () => {
        await desk.page().getByRole("button", { name: "Edit user gina" }).click();
        await desk.dialog().locator('input[name="projects"]').fill("7");
        await desk.dialog().locator('input[name="storage"]').fill("512");
        await desk.dialog().locator('input[name="expiresAt"]').fill("2032-02-03T04:05:06");
        await desk.dialog().getByRole("button", { name: "Save" }).click();
      },
      () => desk.dialog().waitFor({ state: "detached" }),
      () => desk.page().locator(".management-content"),
    );
    await desk.desktop.shows("edited", "after");
    await desk.desktop.shoot("edited-en");
  });

  test("an administrator disables a user and activates them again", async () => {
    const hugo = desk.account("hugo");
    for (const [label, active] of [["Disable account hugo", false], ["Activate account hugo", true]]) {
      const button = desk.page().getByRole("button", { name: label });
      await desk.clickAsMirror(button);
      await waitFor(() => hugo.active === active, { what: `hugo ${active ? "active" : "disabled"}` });
      await desk.mirror.step(
        `hugo ${active ? "active" : "disabled"}`,
        () => button.click(),
        () => desk.notice().getByText(active ? "Activated account “hugo”." : "Disabled account “hugo”.").waitFor(),
        () => desk.page().locator(".management-content"),
      );
      await desk.desktop.shows(`hugo ${active ? "active" : "disabled"}`, "after");
      await desk.desktop.shoot(active ? "activated-en" : "disabled-en");
    }
  });

  test("an administrator sets a user's IP allowlist", async () => {
    const gina = desk.account("gina");
    const button = desk.page().getByRole("button", { name: "Edit the IP allowlist for gina" });
    const reads = desk.requestsOf("GET", new RegExp(`^/api/users/${gina.id}/ip-allowlist$`)).length;
    await desk.openDialog(button);
    await waitFor(() => desk.requestsOf("GET", new RegExp(`^/api/users/${gina.id}/ip-allowlist$`)).length > reads, { what: "the allowlist read" });
    await button.click();
    const area = desk.dialog().locator("textarea");
    await waitFor(() => area.isEnabled(), { what: "the mirror's allowlist" });
    // Keys sent before the text area has the focus would go nowhere on a
    // busy machine: its focus ring shows that it has.
    const place = await desk.mirror.at(area);
    await desk.desktop.changing(grown(await area.boundingBox(), 4), () => desk.desktop.click(place), "the allowlist's focus ring");
    await desk.desktop.type("203.0.113.7");
    await desk.desktop.key("Return");
    await desk.desktop.type("2001:db8::5");
    await sleep(300);
    await desk.desktop.shoot("allowlist-en");
    // The text area, then Save.
    await desk.desktop.key("Tab", "Return");
    await waitFor(() => gina.ipAllowlist.length === 2, { what: "the saved allowlist" });
    assert.deepEqual(gina.ipAllowlist, ["203.0.113.7", "2001:db8::5"]);

    await desk.mirror.step(
      "allowlist saved",
      async () => {
        await area.fill("203.0.113.7\n2001:db8::5");
        await desk.dialog().getByRole("button", { name: "Save" }).click();
      },
      () => desk.notice().getByText("IP allowlist saved.").waitFor(),
      () => desk.page().locator(".management-content"),
    );
    await desk.desktop.shows("allowlist saved", "after");
  });

  test("an administrator imports three users from pasted rows", async () => {
    const rows = "jane\tjane-pass-0001\t5\t100\nkurt\tkurt-pass-0002\t\t\nlena\tlena-pass-0003\t2\n";
    const created = desk.requestsOf("POST", /^\/api\/admin\/users\/batch$/).length;
    await desk.openDialog(desk.page().getByRole("button", { name: "Import users" }));
    // The text area has the focus: the rows are pasted, as from a spreadsheet.
    await copyToClipboard(rows);
    await desk.desktop.key("ctrl+v");
    await sleep(600);
    await desk.desktop.shoot("import-en");

    await desk.page().getByRole("button", { name: "Import users" }).click();
    await desk.mirror.step(
      "import preview",
      () => desk.dialog().locator("textarea").fill(rows),
      () => desk.dialog().locator(".admin-batch-preview").waitFor(),
      () => desk.dialog(),
    );
    await desk.desktop.shows("import preview", "after");

    // From the text area, Import users.
    await desk.desktop.key("Tab", "Return");
    await waitFor(() => desk.requestsOf("POST", /^\/api\/admin\/users\/batch$/).length > created, { what: "the import" });
    await waitFor(() => desk.account("lena"), { what: "the imported users" });
    assert.deepEqual(
      ["jane", "kurt", "lena"].map((name) => [desk.account(name).maxProjects, desk.account(name).maxStorageBytes, desk.account(name).password]),
      [
        [5, 100 * 1048576, "jane-pass-0001"],
        [null, null, "kurt-pass-0002"],
        [2, null, "lena-pass-0003"],
      ],
    );
    await desk.mirror.step(
      "imported",
      () => desk.dialog().getByRole("button", { name: "Import users" }).click(),
      () => desk.dialog().waitFor({ state: "detached" }),
      () => desk.page().locator(".management-content"),
    );
    await desk.desktop.shows("imported", "after");
    await desk.desktop.shoot("imported-en");
  });

  test("an administrator pages through the sign-in history in the service's zone and in UTC", async () => {
    const queries = () => desk.requestsOf("GET", /^\/api\/login-history/).map((request) => new URL(request.path, "https://desk.service.invalid").searchParams);
    const asked = queries().length;
    await desk.clickAsMirror(desk.page().getByRole("button", { name: "Sign-in history" }));
    await waitFor(() => queries().length > asked, { what: "the first history page" });
    const historyStep = (name, act) =>
      desk.mirror.step(
        name,
        act,
        async () => {
          await desk.page().locator(".login-history[aria-busy='false']").waitFor();
          await desk.historyTable().waitFor();
        },
        () => desk.page().locator(".management-content"),
      );
    await historyStep("history 1", () => desk.page().getByRole("button", { name: "Sign-in history" }).click());
    await desk.desktop.shows("history 1", "after");
    await desk.desktop.shoot("history-en");

    // The empty start time shows nothing, not a time nobody chose: inside
    // its border the field is plain.
    const inside = grown(await desk.page().locator(".login-history-time-input").first().boundingBox(), -5);
    const marks = unevenPixels(await desk.desktop.grab(), inside);
    assert.equal(marks, 0, `the empty start time field shows ${marks} marked pixels`);

    // Page 2 in the service's zone: the cursor is the last id of page 1.
    await desk.clickAsMirror(desk.page().getByRole("button", { name: "Next" }));
    await waitFor(() => queries().at(-1).get("before") === String(100_000 - 199), { what: "the second page" });
    await historyStep("history 2", () => desk.page().getByRole("button", { name: "Next" }).click());
    await desk.desktop.shows("history 2", "after");
    await desk.desktop.shoot("history-2-en");

    // The display zone UTC, picked in its list: the same entries, their times eight hours earlier.
    await historyStep("history 2 utc", () => desk.page().locator(".login-history-zone").selectOption("UTC"));
    await desk.pickBelow(desk.page().locator(".login-history-zone"), "history 2 utc");
    await desk.desktop.shoot("history-2-utc-en");

    // Page 3 in UTC, then back to page 2.
    await desk.clickAsMirror(desk.page().getByRole("button", { name: "Next" }));
    await waitFor(() => queries().at(-1).get("before") === String(100_000 - 399), { what: "the third page" });
    await historyStep("history 3 utc", () => desk.page().getByRole("button", { name: "Next" }).click());
    await desk.desktop.shows("history 3 utc", "after");
    await desk.clickAsMirror(desk.page().getByRole("button", { name: "Previous" }));
    await waitFor(() => queries().at(-1).get("before") === String(100_000 - 199), { what: "the second page again" });
    await historyStep("history 2 utc again", () => desk.page().getByRole("button", { name: "Previous" }).click());
    await desk.desktop.shows("history 2 utc again", "after");
    assert.ok(queries().every((query) => query.get("pageSize") === "200"));
  });

  test("an administrator deletes a user", async () => {
    const users = desk.page().getByRole("button", { name: "User management" });
    const loads = desk.requestsOf("GET", /^\/api\/admin\/users\/directory$/).length;
    await desk.clickAsMirror(users);
    await waitFor(() => desk.requestsOf("GET", /^\/api\/admin\/users\/directory$/).length > loads, { what: "the user directory" });
    await users.click();
    await desk.row("iris").waitFor();
    await sleep(500);

    const remove = desk.page().getByRole("button", { name: "Delete user iris" });
    await desk.openDialog(remove);
    await desk.desktop.shoot("delete-en");
    // Cancel has the focus; Delete is next.
    await desk.desktop.key("Tab", "Return");
    await waitFor(() => !desk.account("iris"), { what: "the deleted account" });
    assert.ok(desk.account("hugo"));
    await desk.mirror.step(
      "deleted",
      async () => {
        await remove.click();
        await desk.dialog().getByRole("button", { name: "Delete" }).click();
      },
      () => desk.dialog().waitFor({ state: "detached" }),
      () => desk.page().locator(".management-content"),
    );
    await desk.desktop.shows("deleted", "after");
    await desk.desktop.shoot("deleted-en");
  });

  test("an administrator's own new password, set in the user form, ends the session", async () => {
    const root = desk.account("root");
    const ownEdit = desk.page().getByRole("button", { name: "Edit user root" });
    await desk.openDialog(ownEdit);
    // The name is focused; then the new password, which Return saves.
    await desk.desktop.key("Tab");
    await desk.desktop.type(rootRenewed);
    await sleep(300);
    await desk.desktop.shoot("own-edit-en");
    await desk.desktop.key("Return");
    await waitFor(() => root.password === rootRenewed, { what: "the administrator's new password" });
    const edit = JSON.parse(desk.requestsOf("PUT", new RegExp(`^/api/admin/users/${root.id}$`)).at(-1).body);
    assert.equal("role" in edit, false, "one's own role is not sent");
    await desk.mirror.step(
      "own password",
      async () => {
        await ownEdit.click();
        await desk.dialog().locator('input[name="password"]').fill(rootRenewed);
        await desk.dialog().getByRole("button", { name: "Save" }).click();
      },
      () => desk.page().locator(".cloud-account-button:not(.signed-in)").waitFor(),
      () => desk.page().locator(".cloud-account-button"),
      6,
    );
    // The editor is back, its account button asking for a sign-in.
    await desk.desktop.shows("own password", "after");
    await desk.desktop.shoot("own-password-en");
  });

  test("a regular user sees only their own account and changes their password, staying signed in", async () => {
    await desk.signIn("otto", ottoPassword);
    const otto = desk.account("otto");
    await desk.openAccountPage(/^\/api\/login-history/, () => desk.historyTable(), "own page");
    assert.equal(desk.requestsOf("GET", /^\/api\/admin\//).filter((request) => request.authorization && desk.service.tokens.get(request.authorization.slice(7)) === otto.id).length, 0);
    const own = desk.requestsOf("GET", /^\/api\/login-history/).at(-1);
    assert.equal(desk.service.tokens.get(own.authorization.slice(7)), otto.id);
    await desk.desktop.shows("own page", "after");
    await desk.desktop.shoot("own-page-en");

    const oldToken = own.authorization.slice(7);
    await desk.openDialog(desk.page().getByRole("button", { name: "Change password" }));
    // The current password is focused; then the new one and its confirmation.
    await desk.desktop.type(ottoPassword);
    await desk.desktop.key("Tab");
    await desk.desktop.type("otto-renewed-5120");
    await desk.desktop.key("Tab");
    await desk.desktop.type("otto-renewed-5120");
    await sleep(300);
    await desk.desktop.shoot("password-en");
    await desk.desktop.key("Return");
    await waitFor(() => otto.password === "otto-renewed-5120", { what: "the new password" });
    assert.equal(desk.service.tokens.has(oldToken), false, "the old token is ended");
    await desk.mirror.step(
      "password changed",
      async () => {
        await desk.page().getByRole("button", { name: "Change password" }).click();
        await desk.dialog().locator('input[name="currentPassword"]').fill(ottoPassword);
        await desk.dialog().locator('input[name="newPassword"]').fill("otto-renewed-5120");
        await desk.dialog().locator('input[name="confirmation"]').fill("otto-renewed-5120");
        await desk.dialog().getByRole("button", { name: "Save new password" }).click();
      },
      () => desk.notice().getByText("Password changed.").waitFor(),
      () => desk.page().locator(".management-content"),
    );
    await desk.desktop.shows("password changed", "after");
    await desk.desktop.shoot("password-changed-en");

    // Still signed in, with the new token: refreshing the history asks with it.
    const asked = desk.requestsOf("GET", /^\/api\/login-history/).length;
    await desk.clickAsMirror(desk.page().getByRole("button", { name: "Refresh sign-in history" }));
    await waitFor(() => desk.requestsOf("GET", /^\/api\/login-history/).length > asked, { what: "the refreshed history" });
    const renewed = desk.requestsOf("GET", /^\/api\/login-history/).at(-1).authorization.slice(7);
    assert.notEqual(renewed, oldToken);
    assert.equal(desk.service.tokens.get(renewed), otto.id);
    await desk.closeEditor();
    await desk.page().getByRole("button", { name: "Back to editor" }).click();
    await desk.signOutMirror();
    // The display zone picked by the administrator stays in the page's storage.
    assert.equal((await storedValues(desk.box.home))["vellicor.loginHistory.timeZone"], "UTC");
  });
});
