// The draft write in Chromium with its real localStorage: the stored text is
// exactly what the whole project through serializeProject gives, through edits
// of a large project, and a second window of the same page that stores its own
// draft in between never leaves an unchanged draft unstored.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { generateProject } from "../../bench/lib/generated-project.mjs";
import { TEST_PAGES, browserSuite, openPage, ROOT } from "./lib.mjs";

const draftKey = "vellicor.workspace.v1";

const suite = browserSuite(TEST_PAGES);

async function draftPage(context) {
  const page = await context.newPage();
  await page.goto(`${suite.url}/draft-write.html`);
  await page.locator("body[data-ready=true]").waitFor();
  return page;
}

const call = (page, name, ...args) => page.evaluate(([method, values]) => window.__draft[method](...values), [name, args]);

/** The stored draft and the plain draft text of the open project, for the given flag. */
async function draftAndPlain(page, dirty) {
  return { stored: await call(page, "stored"), plain: await call(page, "plainText", dirty) };
}

test("stores exactly the plain draft text of a large project through edits, and the draft reads back", async () => {
  const { page, context, problems } = await openPage(suite.browser, `${suite.url}/draft-write.html`);
  await page.locator("body[data-ready=true]").waitFor();
  const golden = readFileSync(join(ROOT, "frontend/src/document/fixtures/golden-input.vellicor"), "utf8");
  const { text } = generateProject(1000);
  for (const project of [golden, text]) {
    const count = await call(page, "open", project);
    await call(page, "write", true);
    let draft = await draftAndPlain(page, true);
    assert.equal(draft.stored, draft.plain);
    // Edits of single nodes (first, middle, last), a renamed project, a new selection, the unsaved flag cleared.
    const steps = [
      ["move", 0, 11],
      ["move", Math.floor(count / 2), -3.5],
      ["move", count - 1, 1e21],
      ["rename", "Renamed \"draft\" \\ 名字"],
      ["select", 1],
    ];
    for (const [edit, ...args] of steps) {
      await call(page, edit, ...args);
      await call(page, "write", true);
      draft = await draftAndPlain(page, true);
      assert.equal(draft.stored, draft.plain, `after ${edit}`);
    }
    await call(page, "write", false);
    draft = await draftAndPlain(page, false);
    assert.equal(draft.stored, draft.plain);
    const read = await call(page, "readBack");
    assert.equal(read.dirty, false);
    assert.equal(read.name, "Renamed \"draft\" \\ 名字");
    assert.equal(JSON.stringify({ dirty: false, contents: read.text }), draft.plain);
  }
  assert.deepEqual(await page.evaluate(() => window.__draft.problems), []);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a second window that stores its own draft in between: an unchanged draft is stored again", async () => {
  const { page: first, context, problems } = await openPage(suite.browser, `${suite.url}/draft-write.html`);
  await first.locator("body[data-ready=true]").waitFor();
  const second = await draftPage(context);
  const small = (name) => JSON.stringify({ format: "vellicor", version: 1, name, nodes: [{ id: "a", type: "task", position: { x: 0, y: 0 }, data: { title: "A", glyph: "box", color: "#6edec4", collapsed: false, inputs: [], outputs: [] } }], edges: [], templates: [] });
  await call(first, "open", small("First window"));
  await call(second, "open", small("Second window"));

  await call(first, "write", true);
  const ours = await call(first, "plainText", true);
  // The second window sees it once the browser has passed it on.
  await second.waitForFunction(([key, text]) => localStorage.getItem(key) === text, [draftKey, ours]);
  await call(second, "write", true);
  const theirs = await call(second, "plainText", true);
  // The first window sees the second one's draft once the browser has passed it on.
  await first.waitForFunction(([key, text]) => localStorage.getItem(key) === text, [draftKey, theirs]);

  // A new selection leaves the first window's text as it was; the store no longer holds it, so it is stored.
  await call(first, "select", 0);
  await call(first, "write", true);
  assert.equal(await call(first, "stored"), ours);
  await second.waitForFunction(([key, text]) => localStorage.getItem(key) === text, [draftKey, ours]);
  // And the same the other way round.
  await call(second, "select", 0);
  await call(second, "write", true);
  assert.equal(await call(second, "stored"), theirs);
  assert.deepEqual(problems, []);
  await context.close();
});
