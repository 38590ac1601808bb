// The built page in a plain browser: it starts, shows the product, and runs
// under the desktop page's security policy without a single violation.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { ROOT, screenshot, browserSuite, openPage } from "./lib.mjs";

const suite = browserSuite(join(ROOT, "frontend/dist"));

test("the page starts in browser mode under the page policy", async () => {
  const { page, problems, context } = await openPage(suite.browser, suite.url + "/");
  await page.locator('.brand[aria-label="Vellicor"]').waitFor();
  assert.equal(await page.evaluate(() => window.__VELLICOR_DESKTOP__ === true), false);
  await screenshot(page, "browser-start");
  assert.deepEqual(problems, []);
  await context.close();
});
