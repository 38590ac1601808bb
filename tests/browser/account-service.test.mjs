// The account page in Chromium with the real account client against the fake
// account service over HTTPS: an administrator adds an account, edits its
// limit and expiry, disables and re-enables it, sets its IP allowlist,
// imports three accounts, pages through the sign-in history in two time
// zones and deletes the account. Chromium sends the compiled-in account host
// to the fake and trusts the fake's own certificate only.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { launchForAccountFake, startAccountFake } from "./account-fake-lib.mjs";
import { openPage, ROOT, screenshot, serve } from "./lib.mjs";

const pages = process.env.TEST_PAGES ?? join(ROOT, "frontend/dist-test");
const password = "admin-pass-5120";

let service;
let site;
let browser;

before(async () => {
  if (!existsSync(join(pages, "account-page-live.html"))) throw new Error("Build the test pages first: cd frontend && npm run build:test-pages");
  service = await startAccountFake();
  service.addUser({ username: "root", password, role: "admin" });
  for (const name of ["user10", "user2"]) service.addUser({ username: name, password: "user-pass-1234" });
  // 450 earlier attempts an hour apart, newest first by id.
  const newest = Math.floor(Date.now() / 1000) - 3600;
  for (let index = 0; index < 450; index += 1) {
    service.history.push({ id: 10450 - index, username: index % 2 ? "user2" : "user10", ip: `203.0.113.${index % 200}`, occurredAt: newest - index * 3600, result: "success" });
  }
  site = await serve(pages);
  browser = await launchForAccountFake(service);
});

after(async () => {
  await browser?.close();
  await site?.close();
  await service?.close();
});

const account = (name) => [...service.users.values()].find((user) => user.username === name);
const rowNames = (list) => list.locator(".admin-user-row .admin-identity strong").allTextContents();

test("an administrator manages accounts and pages the sign-in history against the service", async () => {
  const { page, context, problems } = await openPage(browser, `${site.url}/account-page-live.html?lang=en&user=root&password=${password}`);
  const list = page.getByRole("list", { name: "Regular users list" });
  await list.locator(".admin-user-row").first().waitFor();
  assert.deepEqual(await rowNames(list), ["user2", "user10"]);
  const notice = page.locator(".management-content > .admin-status");

  await page.getByRole("button", { name: "Add user" }).click();
  let dialog = page.getByRole("dialog", { name: "Add user" });
  await dialog.getByLabel("Username").fill("gina");
  await dialog.getByLabel("Initial password").fill("gina-pass-77");
  await dialog.getByLabel("Cloud project limit").fill("2");
  await dialog.getByRole("button", { name: "Add user" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.equal(await notice.textContent(), "Added user “gina”.");
  assert.equal(account("gina").maxProjects, 2);

  await page.getByRole("button", { name: "Edit user gina" }).click();
  dialog = page.getByRole("dialog", { name: "Edit user" });
  await dialog.getByLabel("Cloud project limit").fill("7");
  await dialog.getByLabel("Cloud storage limit (MiB)").fill("1.5");
  // The service's zone is Asia/Shanghai: 08:00 there is midnight UTC.
  await dialog.getByLabel("Account expiration").fill("2031-01-01T08:00:00");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.deepEqual([account("gina").maxProjects, account("gina").maxStorageBytes, account("gina").expiresAt], [7, 1572864, Date.UTC(2031, 0, 1) / 1000]);

  const gina = list.locator(".admin-user-row", { hasText: "gina" });
  await gina.getByRole("button", { name: "Disable account gina" }).click();
  await page.getByText("Disabled account “gina”.").waitFor();
  assert.equal(account("gina").active, false);
  await gina.getByRole("button", { name: "Activate account gina" }).click();
  await page.getByText("Activated account “gina”.").waitFor();
  assert.equal(account("gina").active, true);

  await gina.getByRole("button", { name: "Edit the IP allowlist for gina" }).click();
  dialog = page.getByRole("dialog", { name: "IP allowlist" });
  await dialog.getByLabel("Allowlisted IP addresses").fill("198.51.100.7\nnot-an-address");
  await dialog.getByRole("button", { name: "Save" }).click();
  assert.equal(await dialog.getByRole("alert").textContent(), "Enter a valid IPv4 or IPv6 address.");
  await dialog.getByLabel("Allowlisted IP addresses").fill("198.51.100.7\n2001:db8::7");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.deepEqual(account("gina").ipAllowlist, ["198.51.100.7", "2001:db8::7"]);

  await page.getByRole("button", { name: "Import users" }).click();
  dialog = page.getByRole("dialog", { name: "Import users" });
  await dialog.getByLabel("Paste user data (TSV)").fill("hana\thana-pass-1\nivan\tivan-pass-1\t3\njune\tjune-pass-1\t\t64");
  await dialog.getByRole("button", { name: "Import users" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.equal(await notice.textContent(), "Added 3 users.");
  assert.equal(account("june").maxStorageBytes, 64 * 1048576);
  assert.deepEqual(await rowNames(list), ["gina", "hana", "ivan", "june", "user2", "user10"]);

  await page.getByRole("button", { name: "Delete user gina" }).click();
  dialog = page.getByRole("dialog", { name: "Delete user" });
  await dialog.getByRole("button", { name: "Delete" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.equal(account("gina"), undefined);
  assert.deepEqual(await rowNames(list), ["hana", "ivan", "june", "user2", "user10"]);
  await screenshot(page, "account-service-users-en");

  await page.getByRole("button", { name: "Sign-in history" }).click();
  const table = page.getByRole("region", { name: "Sign-in entries" });
  await table.waitFor();
  assert.equal(await table.locator("tbody tr").count(), 200);
  const next = page.getByRole("button", { name: "Next" });
  await next.click();
  await page.getByText("Page 2").waitFor();
  await table.waitFor();
  const shanghai = await table.locator("tbody time").first().textContent();
  const instant = await table.locator("tbody time").first().getAttribute("datetime");
  await page.getByLabel("Display time zone").selectOption("America/New_York");
  const newYork = await table.locator("tbody time").first().textContent();
  assert.notEqual(newYork, shanghai);
  assert.equal(await table.locator("tbody time").first().getAttribute("datetime"), instant);
  await next.click();
  await page.getByText("Page 3").waitFor();
  await table.waitFor();
  assert.equal(await next.isDisabled(), true);
  await page.getByRole("button", { name: "Previous" }).click();
  await page.getByText("Page 2").waitFor();
  await table.waitFor();
  assert.equal(await table.locator("tbody time").first().textContent(), newYork);
  await screenshot(page, "account-service-history-en");
  // The one refusal is the invalid address above.
  assert.deepEqual(problems, ["Failed to load resource: the server responded with a status of 422 (Unprocessable Entity)"]);
  await context.close();
});
