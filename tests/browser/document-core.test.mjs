// The document core in a real browser under the desktop page's security
// policy: zod's schemas build and run without compiling code at run time.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { ROOT, browserSuite, openPage } from "./lib.mjs";

const suite = browserSuite(join(ROOT, "frontend/dist-test"));

test("the sample project round-trips in the page without a policy violation", async () => {
  const { page, problems, context } = await openPage(suite.browser, `${suite.url}/document-core.html`);
  const text = await page.locator("#result").filter({ hasNotText: "working" }).textContent();
  const result = JSON.parse(text);
  assert.equal(result.roundTrip, true);
  assert.ok(result.length > 1000);
  assert.equal(result.refused, "文件不是 Vellicor 项目。");
  assert.deepEqual(problems, []);
  await context.close();
});
