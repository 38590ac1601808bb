// The built page in a plain browser: it starts, shows the product, and runs
// under the desktop page's security policy without a single violation.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { ROOT, launch, openPage, screenshot, serve } from "./lib.mjs";

let server;
let browser;

before(async () => {
  server = await serve(join(ROOT, "frontend/dist"));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test("the page starts in browser mode under the page policy", async () => {
  const { page, problems, context } = await openPage(browser, server.url + "/");
  await page.locator('.brand[aria-label="Vellicor"]').waitFor();
  assert.equal(await page.evaluate(() => window.__VELLICOR_DESKTOP__ === true), false);
  await screenshot(page, "browser-start");
  assert.deepEqual(problems, []);
  await context.close();
});
