// The account page drawn by Chromium beside the desktop editor: the built
// page in browser mode, against a second fake account service seeded alike
// and on the same fixed clock, so that both services answer the same. The
// test does each step in both; the mirror tells where a control is (for the
// desktop's clicks) and how a region of the window looks before and after
// the step (for the desktop's pictures, as ScreenReference does).
import { launchForAccountFake, accountHost } from "../browser/account-fake-lib.mjs";
import { APP_PAGE, openApp } from "../browser/app-lib.mjs";
import { serve } from "../browser/lib.mjs";
import { startAccountService } from "../fakes/account-service.mjs";
import { centre, grown, ScreenReference } from "./screen-reference.mjs";
import { readPng, softGrey } from "./window-image.mjs";

export class AccountMirror extends ScreenReference {
  /** Starts the mirror's own service with `options` (its clock), lets `seed` fill it, and opens the page. */
  static async open(size, options, seed) {
    const service = await startAccountService({ hosts: [accountHost], ...options });
    seed(service);
    const server = await serve(APP_PAGE);
    const browser = await launchForAccountFake(service);
    try {
      const { page } = await openApp(browser, server.url, { viewport: size });
      const mirror = new AccountMirror(server, browser, page, size);
      mirror.service = service;
      mirror.places = { accountButton: centre(await page.locator(".cloud-account-button").boundingBox()) };
      return mirror;
    } catch (error) {
      await browser.close();
      await server.close();
      await service.close();
      throw error;
    }
  }

  async close() {
    await super.close();
    await this.service.close();
  }

  /** The middle of the control that `locator` finds on the mirror's page now. */
  async at(locator) {
    return centre(await locator.boundingBox());
  }

  /** The whole page as it looks now, with the pointer off it. */
  async picture() {
    await this.page.mouse.move(0, this.size.height - 1);
    return readPng(await this.page.screenshot());
  }

  /**
   * Runs a step on the mirror's page and keeps the look `name`: the region of
   * `target` (a locator, found after the step) as it was before the step
   * ("before") and after it ("after"); `settled` waits for the step's end.
   */
  async step(name, act, settled, target, pad = 2) {
    const before = await this.picture();
    await act();
    await settled();
    await this.page.waitForTimeout(300);
    const after = await this.picture();
    const region = grown(await target().boundingBox(), pad);
    region.width = Math.min(region.width, this.size.width - region.x);
    region.height = Math.min(region.height, this.size.height - region.y);
    this.looks.set(name, { region, drawings: new Map([["before", softGrey(before, region)], ["after", softGrey(after, region)]]) });
  }
}
