// The set-up of the account page's step-by-step desktop tests: the fake
// account service on its fixed port and its mirror in Chromium (seeded
// alike, on the same fixed clock), the cloud test build's editor, and the
// steps that both sides take together: signing in and out, opening the
// account page, and clicking where the mirror shows a control.
import { spawn } from "node:child_process";

import { AccountMirror } from "./account-mirror.mjs";
import { focusedDesktop, signIn as signInAs, startCloudEditor, startCloudService } from "./cloud-desktop.mjs";
import { sandbox, sleep, waitFor } from "./lib.mjs";

const SIZE = { width: 1440, height: 900 };
// Both services stand at the same moment, so that dates and sign-in times agree.
export const NOW = Date.UTC(2026, 4, 20, 2, 0, 0) / 1000;
const clock = () => NOW;
export const rootPassword = "root-secret-7719";
export const ottoPassword = "otto-secret-3310";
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
export function copyToClipboard(text) {
  return new Promise((done, fail) => {
    const child = spawn("xclip", ["-selection", "clipboard"], { stdio: ["pipe", "ignore", "ignore"] });
    child.on("error", fail);
    child.on("exit", (code) => (code === 0 ? done() : fail(new Error(`xclip exited with ${code}`))));
    child.stdin.end(text);
  });
}

export class AccountDesk {
  /** The mirror first, then the fake on its fixed port, which is held no longer than needed. */
  static async open(name) {
    const desk = new AccountDesk();
    desk.mirror = await AccountMirror.open(SIZE, { clock }, seed);
    try {
      desk.service = await startCloudService({ clock });
    } catch (error) {
      await desk.mirror.close();
      throw error;
    }
    seed(desk.service);
    desk.box = sandbox(name);
    return desk;
  }

  async close() {
    if (this.editor) await this.editor.kill();
    await this.mirror?.close();
    await this.service?.close();
  }

  page() {
    return this.mirror.page;
  }

  account(name) {
    return [...this.service.users.values()].find((user) => user.username === name);
  }

  requestsOf(method, pattern) {
    return this.service.requests.filter((request) => request.method === method && pattern.test(request.path));
  }

  /** The page notice of the mirror's account page. */
  notice() {
    return this.page().locator(".management-content > .admin-status, .management-content > .cloud-error");
  }

  row(name) {
    return this.page().locator(".admin-user-row", { has: this.page().getByText(name, { exact: true }) });
  }

  dialog() {
    return this.page().locator("dialog.admin-dialog");
  }

  historyTable() {
    return this.page().locator(".login-history-table");
  }

  async startEditor(prefix) {
    this.editor = startCloudEditor(this.box);
    this.desktop = await focusedDesktop(this.editor, this.box, this.mirror, prefix);
    return this.desktop;
  }

  async closeEditor() {
    await this.desktop.close();
    this.editor = undefined;
  }

  /** Signs in on both sides; waits for the desktop's cloud library read. */
  async signIn(username, password) {
    await signInAs(this.desktop, this.service, { username, password });
    await sleep(200);

    await this.page().locator(".cloud-account-button").click();
    const form = this.page().locator("dialog.cloud-dialog");
    await form.locator("input").nth(0).fill(username);
    await form.locator('input[type="password"]').fill(password);
    await form.locator('button[type="submit"]').click();
    await form.waitFor({ state: "detached" });
  }

  /** Signs out on both sides (the account menu's last entry). */
  async signOut() {
    const leaving = this.requestsOf("DELETE", /^\/api\/session$/).length;
    await this.desktop.click(this.mirror.places.accountButton);
    await sleep(400);
    await this.desktop.key("Down", "Down", "Return");
    await waitFor(() => this.requestsOf("DELETE", /^\/api\/session$/).length > leaving, { what: "the sign-out request" });
    await sleep(500);
    await this.signOutMirror();
  }

  async signOutMirror() {
    await this.page().locator(".cloud-account-button").click();
    await this.page().getByRole("menuitem").last().click();
    await this.page().locator(".cloud-account-button:not(.signed-in)").waitFor();
  }

  /**
   * Account menu, Manage (its first entry), on both sides; waits for what the
   * page reads first (`firstRead`) and for the mirror's page to show `shown`,
   * keeping the look `name` of the page's content.
   */
  async openAccountPage(firstRead, shown, name) {
    const loads = this.requestsOf("GET", firstRead).length;
    await this.desktop.click(this.mirror.places.accountButton);
    await sleep(500);
    await this.desktop.key("Return");
    await waitFor(() => this.requestsOf("GET", firstRead).length > loads, { what: "the account page's first read" });
    await this.mirror.step(
      name,
      async () => {
        await this.page().locator(".cloud-account-button").click();
        await this.page().getByRole("menuitem").first().click();
      },
      () => shown().waitFor(),
      () => this.page().locator(".management-content"),
    );
  }

  /**
   * Picks the entry below the chosen one in a select of the page on the
   * desktop as a person does (a click, Down, Return), once the mirror's step
   * has kept the look `name`, and again until the window shows its "after":
   * on a busy machine the select's list can open after the keys meant for it
   * have gone by, and stay open over the page. Escape closes a list left
   * open; a pick that landed late shows once it has.
   */
  async pickBelow(locator, name) {
    const place = await this.mirror.at(locator);
    for (let attempt = 1; ; attempt += 1) {
      await this.desktop.click(place);
      await sleep(600);
      await this.desktop.key("Down");
      await sleep(150);
      await this.desktop.key("Return");
      try {
        return await this.desktop.shows(name, "after", { timeout: 6000 });
      } catch {
        await this.desktop.key("Escape");
      }
      try {
        return await this.desktop.shows(name, "after", { timeout: attempt < 3 ? 6000 : 20000 });
      } catch (error) {
        if (attempt >= 3) throw error;
      }
    }
  }

  /** Clicks on the desktop where the mirror's page has the control now. */
  async clickAsMirror(locator) {
    await this.desktop.click(await this.mirror.at(locator));
    await sleep(500);
  }

  /**
   * Clicks the control that opens a dialog and waits until the window shows
   * it: its backdrop dims the page's header (Back to editor and the title).
   */
  async openDialog(locator) {
    const place = await this.mirror.at(locator);
    await this.desktop.changing({ x: 0, y: 0, width: 260, height: 60 }, () => this.desktop.click(place), "a dialog to open");
    await sleep(400);
  }
}
