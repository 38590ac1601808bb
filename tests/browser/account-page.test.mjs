// The account page in Chromium on its test page (built into
// frontend/dist-test by `npm run build:test-pages`), against an in-page
// account client: the virtualised user table, sorting, user import, the
// sign-in history paged in two time zones, and pictures in both languages.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { ROOT, launch, openPage, screenshot, serve } from "./lib.mjs";

const pages = process.env.TEST_PAGES ?? join(ROOT, "frontend/dist-test");
let server;
let browser;

before(async () => {
  if (!existsSync(join(pages, "account-page.html"))) throw new Error("Build the test pages first: cd frontend && npm run build:test-pages");
  server = await serve(pages);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function accountPage(query, options) {
  const opened = await openPage(browser, `${server.url}/account-page.html?${query}`, options);
  await opened.page.locator(".management-page").waitFor();
  return opened;
}

/** The user names of the rendered rows of a table, top to bottom. */
const rowNames = (list) => list.locator(".admin-user-row .admin-identity strong").allTextContents();
const calls = (page, name) => page.evaluate((wanted) => window.accountCalls.filter((call) => call.name === wanted).map((call) => call.args), name);

test("a table of 1,000 accounts is 84,000 px high and renders only the rows around the scroll position", async () => {
  const { page, context, problems } = await accountPage("lang=en&users=1000");
  const list = page.getByRole("list", { name: "Regular users list" });
  await list.locator(".admin-user-row").first().waitFor();
  assert.equal(await list.evaluate((element) => element.getBoundingClientRect().height), 84000);
  const viewport = page.getByRole("region", { name: "Regular users list" });
  assert.equal(await viewport.evaluate((element) => element.clientHeight), 430);

  const positions = () =>
    list.locator(".admin-user-row").evaluateAll((rows) => rows.map((row) => [Number(row.getAttribute("aria-posinset")), Number(row.getAttribute("aria-setsize"))]));
  assert.deepEqual(await positions(), Array.from({ length: 11 }, (_, index) => [index + 1, 1000]));

  await viewport.evaluate((element) => {
    element.scrollTop = 500 * 84;
  });
  await page.waitForFunction(() => document.querySelector(".admin-user-group-user .admin-user-row")?.getAttribute("aria-posinset") === "496");
  const shown = (await positions()).map(([position]) => position);
  assert.deepEqual(shown, Array.from({ length: 16 }, (_, index) => 496 + index));
  const top = await list.locator('.admin-user-row[aria-posinset="501"]').evaluate((row) => row.offsetTop);
  assert.equal(top, 500 * 84);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the sort choice orders accounts by number value, by creation date and by expiry", async () => {
  const { page, context, problems } = await accountPage("lang=en&users=12");
  const list = page.getByRole("list", { name: "Regular users list" });
  await list.locator(".admin-user-row").first().waitFor();
  const names = await rowNames(list);
  assert.deepEqual(names.slice(0, 4), ["user1", "user2", "user3", "user4"]);
  assert.ok(names.indexOf("user2") < names.indexOf("user10"));

  const sort = page.getByLabel("Sort by");
  await sort.selectOption("nameDesc");
  assert.deepEqual((await rowNames(list)).slice(0, 3), ["user12", "user11", "user10"]);
  await sort.selectOption("dateDesc");
  assert.deepEqual((await rowNames(list)).slice(0, 3), ["user1", "user2", "user3"]);
  await sort.selectOption("expiredFirst");
  // user7 expired 7 h before the service's clock; the even ones expire later; the rest never.
  assert.deepEqual((await rowNames(list)).slice(0, 4), ["user7", "user2", "user4", "user6"]);
  assert.equal(await list.locator(".admin-user-row").first().locator(".admin-user-expired").textContent(), "Expired");
  await sort.selectOption("unexpiredFirst");
  const unexpired = await rowNames(list);
  assert.deepEqual(unexpired.slice(0, 2), ["user2", "user4"]);
  assert.ok(unexpired.indexOf("user7") < unexpired.indexOf("user1"));

  await page.getByRole("searchbox", { name: "Search usernames" }).fill("USER1");
  // Unexpired first by expiry, then the ones without an expiry by name.
  assert.deepEqual(await rowNames(list), ["user10", "user12", "user1", "user11"]);
  assert.equal(await page.locator(".admin-count").textContent(), "4 users");
  assert.deepEqual(problems, []);
  await context.close();
});

test("an import sends the checked lines, lists the created accounts and writes the refused lines back", async () => {
  const { page, context, problems } = await accountPage("lang=en&users=5");
  await page.getByRole("list", { name: "Regular users list" }).locator(".admin-user-row").first().waitFor();
  await page.getByRole("button", { name: "Import users" }).click();
  const dialog = page.getByRole("dialog", { name: "Import users" });
  const text = dialog.getByLabel("Paste user data (TSV)");
  assert.equal(await text.evaluate((element) => element === document.activeElement), true);

  await text.fill("username\tpassword\nshort\tseven77");
  assert.match(await dialog.locator(".admin-batch-errors").textContent(), /Line 2 · The password must be at least 8 characters/);
  assert.equal(await dialog.getByRole("button", { name: "Import users" }).isDisabled(), true);

  const lines = ["username\tpassword", "carol\tPassWord-1\t3\t1.5", "", "user2\tPassWord-2", "dave\tPassWord-3", "erin\tPassWord-4\t\t256"];
  await text.fill(lines.join("\n"));
  assert.equal(await dialog.locator(".admin-batch-preview p").textContent(), "4 users recognized");
  assert.deepEqual(await dialog.locator(".admin-batch-preview li strong").allTextContents(), ["carol", "user2", "dave", "erin"]);
  await screenshot(page, "account-import-en");
  await dialog.getByRole("button", { name: "Import users" }).click();

  await dialog.locator(".admin-batch-errors li").waitFor();
  assert.equal(await text.inputValue(), "user2\tPassWord-2");
  assert.match(await dialog.locator(".admin-batch-errors li").textContent(), /^Original line 4 \(user2\) · /);
  assert.equal(await dialog.getByRole("status").textContent(), "Added 3 users.");
  const batches = await calls(page, "createUsersBatch");
  assert.equal(batches.length, 1);
  assert.deepEqual(
    batches[0][0].map((user) => [user.username, user.maxProjects, user.maxStorageBytes]),
    [
      ["carol", 3, 1572864],
      ["user2", null, null],
      ["dave", null, null],
      ["erin", null, 268435456],
    ],
  );
  await dialog.getByRole("button", { name: "Cancel" }).click();
  const list = page.getByRole("list", { name: "Regular users list" });
  assert.deepEqual(await rowNames(list), ["carol", "dave", "erin", "user1", "user2", "user3", "user4", "user5"]);
  assert.equal(await page.locator(".admin-count").textContent(), "10 users");
  assert.deepEqual(problems, []);
  await context.close();
});

test("the sign-in history pages by cursor and shows and reads times in the chosen zone", async () => {
  const { page, context, problems } = await accountPage("lang=en&users=3");
  await page.getByRole("button", { name: "Sign-in history" }).click();
  const table = page.getByRole("region", { name: "Sign-in entries" });
  await table.waitFor();
  assert.equal(await table.locator("tbody tr").count(), 200);
  assert.equal(await table.locator("thead th").count(), 4);
  assert.equal(await page.locator(".login-history-heading .admin-status").textContent(), "Server time (Asia/Shanghai)");
  const firstTime = () => table.locator("tbody tr").first().locator("time").textContent();
  // 2024-06-01T00:00:00Z, the newest entry.
  assert.equal(await table.locator("tbody time").first().getAttribute("datetime"), "2024-06-01T00:00:00.000Z");
  assert.equal(await firstTime(), "6/1/24, 8:00:00 AM");

  const next = page.getByRole("button", { name: "Next" });
  const previous = page.getByRole("button", { name: "Previous" });
  assert.equal(await previous.isDisabled(), true);
  await next.click();
  await page.getByText("Page 2").waitFor();
  await table.waitFor();
  await next.click();
  await page.getByText("Page 3").waitFor();
  await table.waitFor();
  assert.equal(await table.locator("tbody tr").count(), 50);
  assert.equal(await next.isDisabled(), true);
  await previous.click();
  await page.getByText("Page 2").waitFor();
  await table.waitFor();
  const queries = await page.evaluate(() => window.historyQueries);
  assert.deepEqual(
    queries.slice(-4).map((query) => query.before),
    [undefined, 251, 51, 251],
  );

  const zone = page.getByLabel("Display time zone");
  await zone.selectOption("America/New_York");
  assert.equal(await page.locator(".login-history-heading .admin-status").textContent(), "Displayed time (America/New_York)");
  const start = page.getByLabel("Start time");
  const end = page.getByLabel("End time");
  await start.fill("2021-03-14T02:30:00");
  await page.getByRole("button", { name: "Apply filters" }).click();
  assert.equal(await page.getByRole("alert").textContent(), "The chosen time does not exist in this time zone. Adjust the time range.");

  // The repeated hour: the earlier 01:30 as the start, the later one as the end.
  await start.fill("2021-11-07T01:30:00");
  await end.fill("2021-11-07T01:30:00");
  await page.getByRole("button", { name: "Apply filters" }).click();
  await page.getByText("There are no sign-in entries yet.").waitFor();
  let query = (await page.evaluate(() => window.historyQueries)).at(-1);
  assert.deepEqual([query.from, query.to, query.before], [Date.UTC(2021, 10, 7, 5, 30) / 1000, Date.UTC(2021, 10, 7, 6, 30) / 1000, undefined]);
  await page.getByRole("button", { name: "Reset filters" }).click();
  await table.waitFor();

  // A range typed in New York, then shown in Tokyo: new text, the same instants.
  await start.fill("2024-05-31T08:00:00");
  await end.fill("2024-05-31T12:00:00");
  await page.getByRole("button", { name: "Apply filters" }).click();
  // The whole list may still show when the click returns: the filtered
  // entries are waited for until they replace it.
  const rows = table.locator("tbody tr");
  for (const deadline = Date.now() + 10000; (await rows.count()) !== 5; ) {
    assert.ok(Date.now() < deadline, `the filtered entries: ${await rows.count()} rows`);
    await new Promise((later) => setTimeout(later, 50));
  }
  assert.equal(await firstTime(), "5/31/24, 12:00:00 PM");
  await zone.selectOption("Asia/Tokyo");
  // Chromium shows whole minutes without their seconds.
  assert.equal(await start.inputValue(), "2024-05-31T21:00");
  assert.equal(await end.inputValue(), "2024-06-01T01:00");
  assert.equal(await firstTime(), "6/1/24, 1:00:00 AM");
  await page.getByRole("button", { name: "Apply filters" }).click();
  await table.waitFor();
  query = (await page.evaluate(() => window.historyQueries)).at(-1);
  assert.deepEqual([query.from, query.to], [Date.UTC(2024, 4, 31, 12) / 1000, Date.UTC(2024, 4, 31, 16) / 1000]);
  assert.equal(await page.evaluate(() => localStorage.getItem("vellicor.loginHistory.timeZone")), "Asia/Tokyo");
  await zone.selectOption("");
  assert.equal(await page.evaluate(() => localStorage.getItem("vellicor.loginHistory.timeZone")), null);
  assert.deepEqual(problems, []);
  await context.close();
});

test("an administrator adds, edits, disables and re-enables, allowlists and deletes accounts", async () => {
  const { page, context, problems } = await accountPage("lang=en&users=5");
  const list = page.getByRole("list", { name: "Regular users list" });
  await list.locator(".admin-user-row").first().waitFor();
  const notice = page.locator(".management-content > .admin-status");

  await page.getByRole("button", { name: "Add user" }).click();
  let dialog = page.getByRole("dialog", { name: "Add user" });
  await dialog.getByLabel("Username").fill("frank");
  await dialog.getByLabel("Initial password").fill("Password-9");
  await dialog.getByLabel("Cloud project limit").fill("4");
  await dialog.getByLabel("Cloud storage limit (MiB)").fill("0.5");
  await dialog.getByLabel("Account expiration").fill("2025-01-01T08:00:00");
  await dialog.getByRole("button", { name: "Add user" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.equal(await notice.textContent(), "Added user “frank”.");
  // 08:00 in the service's zone (Asia/Shanghai) is midnight UTC.
  assert.deepEqual((await calls(page, "createUser")).at(-1)[0], {
    username: "frank",
    password: "Password-9",
    maxProjects: 4,
    maxStorageBytes: 524288,
    expiresAt: Date.UTC(2025, 0, 1) / 1000,
  });
  assert.equal((await rowNames(list))[0], "frank");

  await page.getByRole("button", { name: "Edit user frank" }).click();
  dialog = page.getByRole("dialog", { name: "Edit user" });
  assert.equal(await dialog.getByLabel("Cloud storage limit (MiB)").inputValue(), "0.5");
  assert.equal(await dialog.getByLabel("Account expiration").inputValue(), "2025-01-01T08:00");
  await dialog.getByLabel("Cloud project limit").fill("6");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.deepEqual((await calls(page, "updateUser")).at(-1)[1], { username: "frank", maxProjects: 6, maxStorageBytes: 524288 });
  assert.equal(await notice.textContent(), "User updated.");

  await page.getByRole("button", { name: "Edit user frank" }).click();
  dialog = page.getByRole("dialog", { name: "Edit user" });
  await dialog.getByLabel("Account expiration").fill("2025-06-01T08:00:00");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.equal((await calls(page, "updateUser")).at(-1)[1].expiresAt, Date.UTC(2025, 5, 1) / 1000);
  // The reply lacks the storage use; the row keeps it.
  assert.match(await list.locator(".admin-user-row").first().locator(".storage-usage-numbers").textContent(), /0 MiB used/);

  for (const name of ["user1", "user2", "user3"]) await page.getByRole("checkbox", { name: `Select account ${name}` }).check();
  assert.equal(await page.locator(".admin-selection [aria-live]").textContent(), "3 accounts selected");
  const user4 = list.locator(".admin-user-row", { hasText: "user4" });
  await user4.getByRole("button", { name: "Disable selected accounts (3)" }).click();
  await page.getByText("Disabled 3 accounts.").waitFor();
  const [ids, settings] = (await calls(page, "updateUsersSettings")).at(-1);
  assert.equal(ids.length, 3);
  assert.deepEqual(settings, { active: false });
  assert.equal(await list.locator(".admin-user-row", { hasText: "user1" }).locator(".admin-user-disabled").count(), 1);
  assert.equal(await user4.locator(".admin-user-active").count(), 1);
  await screenshot(page, "account-selection-en");
  await list.locator(".admin-user-row", { hasText: "user2" }).getByRole("button", { name: "Activate selected accounts (3)" }).click();
  await page.getByText("Activated 3 accounts.").waitFor();
  assert.equal(await list.locator(".admin-user-disabled").count(), 0);
  await page.getByRole("button", { name: "Clear selection" }).click();
  await user4.getByRole("button", { name: "Disable account user4" }).click();
  await page.getByText("Disabled account “user4”.").waitFor();

  await page.getByRole("button", { name: "Edit the IP allowlist for user5" }).click();
  dialog = page.getByRole("dialog", { name: "IP allowlist" });
  const addresses = dialog.getByLabel("Allowlisted IP addresses");
  await addresses.fill("203.0.113.5\n  2001:db8::1  \n\n");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.deepEqual((await calls(page, "saveIpAllowlist")).at(-1)[1], ["203.0.113.5", "2001:db8::1"]);
  assert.equal(await notice.textContent(), "IP allowlist saved.");
  await page.getByRole("button", { name: "IP allowlist", exact: true }).click();
  dialog = page.getByRole("dialog", { name: "IP allowlist" });
  await dialog.getByText("root").waitFor();
  await page.waitForFunction(() => document.querySelector(".admin-dialog textarea")?.value === "192.0.2.10");
  await dialog.getByRole("button", { name: "Cancel" }).click();

  await page.getByRole("button", { name: "Delete user frank" }).click();
  dialog = page.getByRole("dialog", { name: "Delete user" });
  assert.equal(await dialog.getByRole("button", { name: "Cancel" }).last().evaluate((element) => element === document.activeElement), true);
  await dialog.getByRole("button", { name: "Delete" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.equal(await notice.textContent(), "Deleted user “frank”.");
  assert.equal((await rowNames(list)).includes("frank"), false);
  // One's own row offers editing only.
  const own = page.getByRole("list", { name: "Administrators list" }).locator(".admin-user-row", { hasText: "root" });
  assert.equal(await own.getByRole("button").count(), 1);
  assert.equal(await own.getByRole("checkbox").count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a regular user sees their storage and their own history, and changes the password in the dialog", async () => {
  const { page, context, problems } = await accountPage("lang=en&role=user");
  await page.locator(".management-storage .storage-usage").waitFor();
  assert.equal(await page.getByRole("navigation").count(), 0);
  assert.equal(await page.locator(".admin-content").count(), 0);
  assert.match(await page.locator(".management-storage").textContent(), /30 MiB used \/ 100 MiB/);
  const table = page.getByRole("region", { name: "Sign-in entries" });
  await table.waitFor();
  assert.equal(await table.locator("thead th").count(), 3);

  await page.getByRole("button", { name: "Change password" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("Current password").fill("old-password");
  await dialog.getByLabel("New password", { exact: true }).fill("new-password-1");
  await dialog.getByLabel("Confirm new password").fill("new-password-2");
  await dialog.getByRole("button", { name: "Save new password" }).click();
  assert.equal(await dialog.getByRole("alert").textContent(), "The new passwords do not match.");
  assert.equal((await calls(page, "changePassword")).length, 0);
  await dialog.getByLabel("Confirm new password").fill("new-password-1");
  await dialog.getByRole("button", { name: "Save new password" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.equal(await page.locator(".management-content > .admin-status").textContent(), "Password changed.");
  assert.deepEqual(await page.evaluate(() => window.pageEvents), [{ type: "renewed", token: "b".repeat(64) }]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("pictures of every view in English and Chinese", async () => {
  for (const lang of ["en", "zh-CN"]) {
    const { page, context, problems } = await accountPage(`lang=${lang}&users=30`, { viewport: { width: 1280, height: 1000 } });
    await page.locator(".admin-user-row").first().waitFor();
    await screenshot(page, `account-users-${lang}`);
    await page.locator(".admin-user-group-user .admin-row-actions button").first().click();
    await page.locator(".admin-dialog").waitFor();
    await screenshot(page, `account-edit-${lang}`);
    await page.keyboard.press("Escape");
    await page.locator(".admin-dialog").waitFor({ state: "detached" });
    await page.locator(".admin-toolbar-actions .save-button").click();
    await page.locator(".admin-batch-form textarea").fill("user_a\tTestWord8147#\t10\t256\nbad line\nuser_b\tTestWord8148#");
    await screenshot(page, `account-import-errors-${lang}`);
    await page.keyboard.press("Escape");
    await page.locator(".management-views button").nth(1).click();
    await page.locator(".login-history-table").waitFor();
    await screenshot(page, `account-history-${lang}`);
    assert.deepEqual(problems, []);
    await context.close();

    const regular = await accountPage(`lang=${lang}&role=user`, { viewport: { width: 1280, height: 900 } });
    await regular.page.locator(".login-history-table").waitFor();
    await screenshot(regular.page, `account-regular-${lang}`);
    await regular.context.close();
  }
});

test("a stored display zone is used only when the platform knows it", async () => {
  const { page, context, problems } = await accountPage("lang=en&role=user");
  const note = page.locator(".login-history-heading .admin-status");
  await page.getByRole("region", { name: "Sign-in entries" }).waitFor();
  for (const [stored, shown, chosen] of [
    ["Mars/Olympus_Mons", "Server time (Asia/Shanghai)", ""],
    ["Asia/Tokyo", "Displayed time (Asia/Tokyo)", "Asia/Tokyo"],
  ]) {
    await page.evaluate((zone) => localStorage.setItem("vellicor.loginHistory.timeZone", zone), stored);
    await page.reload();
    await page.getByRole("region", { name: "Sign-in entries" }).waitFor();
    assert.equal(await note.textContent(), shown);
    assert.equal(await page.getByLabel("Display time zone").inputValue(), chosen);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("a failed directory load shows the service's message and no table, and the dialog opens first when asked", async () => {
  const { page, context } = await accountPage("lang=zh-CN&failDirectory&password");
  const dialog = page.getByRole("dialog", { name: "更改密码" });
  await dialog.waitFor();
  assert.equal(await dialog.locator('input[name="currentPassword"]').evaluate((element) => element === document.activeElement), true);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  assert.equal(await page.locator(".management-content > .cloud-error[role=alert]").textContent(), "数据库不可用。");
  assert.equal(await page.locator(".admin-count").textContent(), "0 个用户");
  assert.equal(await page.locator(".admin-user-group").count(), 0);
  await context.close();
});
