// The account page in the real desktop editor, against the fake account
// service over HTTPS (the cloud test build, build-cloud, made by
// scripts/build-cloud-test.sh). An administrator signs in, opens the page from
// the account menu, adds a user with an expiry typed into the date-time field's parts
// and goes back to the editor; then the page again in Chinese. Driven with the
// mouse and the keyboard; what happened is read from the service's state, and
// the window's pictures are kept in the artifacts.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { focusedDesktop, placeAccountButton, signIn as signInAs, skipWithoutCloudBuild, startCloudEditor, startCloudService } from "./cloud-desktop.mjs";
import { sandbox, sleep, waitFor, windowGeometry, xdotool } from "./lib.mjs";
import { ScreenReference } from "./screen-reference.mjs";

const password = "root-secret-7719";

describe("the account page on the desktop", { skip: skipWithoutCloudBuild }, () => {
  let service;
  let reference;
  let box;
  let editor;

  before(async () => {
    service = await startCloudService();
    service.addUser({ username: "root", password, role: "admin" });
    reference = await ScreenReference.open({ width: 1440, height: 900 });
    await placeAccountButton(reference);
    box = sandbox("account");
  });

  after(async () => {
    if (editor) await editor.kill();
    await reference?.close();
    await service?.close();
  });

  async function startEditor() {
    editor = startCloudEditor(box);
    return focusedDesktop(editor, box, reference, "account");
  }

  const requestsOf = (method, pattern) => service.requests.filter((request) => request.method === method && pattern.test(request.path));
  const account = (name) => [...service.users.values()].find((user) => user.username === name);

  async function signIn(desktop) {
    await signInAs(desktop, service, { username: "root", password });
    await sleep(200);
  }

  /** Account menu, Manage (its first entry); waits for the user directory. */
  async function openAccountPage(desktop) {
    const loads = requestsOf("GET", /^\/api\/admin\/users\/directory$/).length;
    await desktop.click(reference.places.accountButton);
    await sleep(500);
    await desktop.key("Return");
    await waitFor(() => requestsOf("GET", /^\/api\/admin\/users\/directory$/).length > loads, { what: "the user directory" });
    await sleep(1000);
  }

  // From the page's title: its own account's two buttons, the two tabs, the
  // search, the sort choice and Refresh come before Add user.
  const toAddUser = ["Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"];

  /** Picks the language in the header's select as a person does: a click, then the entry below. */
  async function chooseChinese(desktop) {
    const { width } = await windowGeometry(desktop.window);
    await xdotool("mousemove", "--window", desktop.window, String(width - 155), "30");
    await xdotool("click", "1");
    await sleep(600);
    await desktop.key("Down");
    await sleep(150);
    await desktop.key("Return");
    await sleep(300);
    await xdotool("mousemove", "--window", desktop.window, "700", "600");
    await xdotool("click", "1");
    await sleep(300);
  }

  test("an administrator opens the account page, adds a user with an expiry and goes back; the page in Chinese", async () => {
    let desktop = await startEditor();
    await signIn(desktop);
    await openAccountPage(desktop);
    await desktop.shoot("page-en");

    // Back to the editor through the control just before the page's title;
    // the account menu opens the page again only once the editor is back.
    await desktop.key("shift+Tab", "Return");
    await sleep(800);
    await desktop.shoot("back-en");
    await openAccountPage(desktop);

    // Add user: the name is focused; then the password, the project limit,
    // the storage limit and the expiry.
    await desktop.key(...toAddUser, "Return");
    await sleep(800);
    await desktop.type("gina");
    await desktop.key("Tab");
    await desktop.type("gina-pass-77");
    await desktop.key("Tab");
    await desktop.type("3");
    await desktop.key("Tab", "Tab");
    const gina = await desktop.enterDateTime(
      ["01", "01", "2031", "08", "00", "00"],
      () => account("gina"),
      "the new account",
      () => desktop.shoot("add-user-en"),
    );
    assert.equal(gina.maxProjects, 3);
    // The service's zone is Asia/Shanghai: 08:00 there is midnight UTC.
    assert.equal(gina.expiresAt, Date.UTC(2031, 0, 1) / 1000);
    await sleep(1000);
    await desktop.shoot("page-added-en");

    await desktop.close();
    editor = undefined;

    // Again in Chinese, with the Add user dialog open.
    desktop = await startEditor();
    await chooseChinese(desktop);
    await signIn(desktop);
    await openAccountPage(desktop);
    await desktop.shoot("page-zh");
    await desktop.key(...toAddUser, "Return");
    await sleep(800);
    await desktop.shoot("add-user-zh");
    await desktop.key("Escape");
    await sleep(300);
    await desktop.close();
    editor = undefined;
  });
});
