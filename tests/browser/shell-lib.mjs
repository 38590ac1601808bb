// Helpers of the shell's browser tests: the test pages with a chosen
// language, the brand image served from the front end's public folder, and
// the shell page's log.
import { join } from "node:path";

import { recordProblems, ROOT, TEST_PAGES } from "./lib.mjs";

export { TEST_PAGES };
const BRAND_IMAGE = join(ROOT, "frontend/public/vellicor.png");

/**
 * Opens a test page. `language` is stored before the page loads; `touch`
 * makes a device without hover and with a coarse pointer.
 */
export async function openShellPage(browser, url, { viewport = { width: 1200, height: 800 }, language, touch = false } = {}) {
  const context = await browser.newContext({ viewport, locale: "en-US", hasTouch: touch, isMobile: touch });
  await context.route("**/vellicor.png", (route) => route.fulfill({ path: BRAND_IMAGE }));
  if (language) {
    await context.addInitScript((value) => localStorage.setItem("vellicor.language", value), language);
  }
  const page = await context.newPage();
  const problems = recordProblems(page);
  await page.goto(url);
  return { page, context, problems };
}

export const shellLog = (page) => page.evaluate(() => ({ commands: [...window.__shell.commands], edits: window.__shell.edits }));

export async function clearLog(page) {
  await page.evaluate(() => {
    window.__shell.commands.length = 0;
    window.__shell.bubbleKeys.length = 0;
  });
}

/** Every visible text, accessible name and tooltip of the page (option lists left out). */
export function pageTexts(page) {
  return page.evaluate(() => {
    const texts = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.parentElement?.closest("option, script, style")) continue;
      if (node.textContent.trim()) texts.push(node.textContent.trim());
    }
    for (const element of document.querySelectorAll("[aria-label], [title], [placeholder]")) {
      for (const name of ["aria-label", "title", "placeholder"]) {
        const value = element.getAttribute(name);
        if (value) texts.push(value);
      }
    }
    return texts;
  });
}

export const CJK = /[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]/;
