// The account page's views in Chinese in the real desktop editor (the cloud
// test build, against the fake account service over HTTPS): the user
// administration with each of its dialogs, the import's errors, the sign-in
// history, and a regular user's page with its dialogs. Each page is compared
// with the same page drawn in Chromium (account-desk.mjs); the dialogs'
// pictures are kept in the artifacts.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { AccountDesk, copyToClipboard, ottoPassword, rootPassword } from "./account-desk.mjs";
import { skipWithoutCloudBuild } from "./cloud-desktop.mjs";
import { chooseLanguage, sleep } from "./lib.mjs";

describe("the account page on the desktop in Chinese", { skip: skipWithoutCloudBuild }, () => {
  let desk;

  before(async () => {
    desk = await AccountDesk.open("account-zh");
  });

  after(() => desk?.close());

  test("the administrator's and a regular user's views in Chinese", async () => {
    await desk.startEditor("account-zh");
    await chooseLanguage(desk.desktop.window, "Down");
    await desk.page().getByRole("combobox", { name: "Language" }).selectOption("zh-CN");
    await desk.signIn("root", rootPassword);
    await desk.openAccountPage(/^\/api\/admin\/users\/directory$/, () => desk.row("otto"), "users zh");
    await desk.desktop.shows("users zh", "after");
    await desk.desktop.shoot("users-zh");

    /** Opens a dialog from a control of the page, keeps its picture and closes it with Escape. */
    const dialogShot = async (locator, name) => {
      await desk.openDialog(locator);
      await desk.desktop.shoot(name);
      await desk.desktop.key("Escape");
      await sleep(400);
    };
    await dialogShot(desk.page().getByRole("button", { name: "编辑用户 gina" }), "edit-user-zh");
    await dialogShot(desk.page().getByRole("button", { name: "设置账号 gina 的 IP 白名单" }), "allowlist-zh");
    await dialogShot(desk.page().getByRole("button", { name: "批量添加用户" }), "import-zh");
    await copyToClipboard("mona\tmona-pass-0004\t1\t0.5\nnils\tshort\n");
    await desk.openDialog(desk.page().getByRole("button", { name: "批量添加用户" }));
    await desk.desktop.key("ctrl+v");
    await sleep(600);
    await desk.desktop.shoot("import-errors-zh");
    await desk.desktop.key("Escape");
    await sleep(400);
    await dialogShot(desk.page().getByRole("button", { name: "删除用户 hugo" }), "delete-zh");
    assert.ok(desk.account("hugo") && !desk.account("mona"), "the dialogs closed with nothing done");

    await desk.clickAsMirror(desk.page().getByRole("button", { name: "登录日志" }));
    await desk.mirror.step(
      "history zh",
      () => desk.page().getByRole("button", { name: "登录日志" }).click(),
      () => desk.historyTable().waitFor(),
      () => desk.page().locator(".management-content"),
    );
    await desk.desktop.shows("history zh", "after");
    await desk.desktop.shoot("history-zh");
    await desk.clickAsMirror(desk.page().getByRole("button", { name: "返回编辑器" }));
    await desk.page().getByRole("button", { name: "返回编辑器" }).click();
    await sleep(500);
    await desk.signOut();

    await desk.signIn("otto", ottoPassword);
    await desk.openAccountPage(/^\/api\/login-history/, () => desk.historyTable(), "own page zh");
    await desk.desktop.shows("own page zh", "after");
    await desk.desktop.shoot("own-page-zh");
    await dialogShot(desk.page().getByRole("button", { name: "更改密码" }), "password-zh");
    await dialogShot(desk.page().getByRole("button", { name: "IP 白名单" }), "own-allowlist-zh");
    await desk.closeEditor();
  });
});
