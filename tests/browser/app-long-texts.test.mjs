// Texts of megabytes in a valid project: the editor shows them cut (a few
// hundred characters and "…") in its headings, hover titles, inspector
// header, status bar and hover cards, and the fields that edit them hold
// them whole. The node's title is long enough (five million characters) that
// laid out whole in one line it is wider than the browser's layout can
// measure, which once put the inspector's header past the panel's edge.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { openApp, openProjectText, statusText } from "./app-lib.mjs";
import { browserSuite, ROOT, screenshot } from "./lib.mjs";

const suite = browserSuite(process.env.APP_PAGE ?? join(ROOT, "frontend/dist"));

/** How many characters of a long text the editor shows before the "…". */
const shownLength = 300;
/** A text of `length` characters: the words and a Chinese name, over and over. */
const long = ([words, length]) => `${words} 很长的名称 `.repeat(Math.ceil(length / (words.length + 7))).slice(0, length);
const made = { title: ["Long node title", 5_000_000], group: ["Long group title", 200_000], port: ["Long port name", 200_000], cell: ["Long cell text", 200_000] };
const texts = Object.fromEntries(Object.entries(made).map(([key, text]) => [key, long(text)]));
const shown = (text) => text.slice(0, shownLength) + "…";

/** Whether the field holds the text `made` describes, followed by `after` (compared in the page, which makes the text again). */
const holds = (field, text, after = "") =>
  field.evaluate((element, [source, text, after]) => element.value === new Function(`return (${source})`)()(text) + after, [long.toString(), text, after]);

const definition = (title, inputs, outputs) => ({ format: "vellicor-node", version: 1, title, kind: "io", color: "#6edec4", opacity: 1, glyph: "filter", inputs, outputs, collapsed: false });
const project = {
  format: "vellicor",
  version: 1,
  name: "Long texts",
  nodes: [
    { id: "group", type: "frame", position: { x: 0, y: 0 }, width: 760, height: 520, data: { title: texts.group, color: "#7faaf5", opacity: 1, collapsed: false, manualSize: true } },
    { id: "long", type: "task", parentId: "group", position: { x: 40, y: 80 }, data: definition(texts.title, [], [{ id: "out", name: texts.port, type: "list" }]) },
    { id: "short", type: "task", parentId: "group", position: { x: 480, y: 80 }, data: definition("Short", [{ id: "in", name: "Records", type: "list" }], []) },
    {
      id: "table",
      type: "task",
      parentId: "group",
      position: { x: 40, y: 260 },
      data: {
        ...definition("Table", [], []),
        kind: "table",
        glyph: "table",
        table: { showTitle: true, rows: 2, columns: 2, rowHeights: [], columnWidths: [], cells: [["name", texts.cell], ["a", "b"]] },
        tableSize: { width: 344, height: 160 },
      },
    },
  ],
  edges: [{ id: "w", source: "long", sourceHandle: "out", target: "short", targetHandle: "in", arrow: "forward" }],
  viewport: { x: 120, y: 60, zoom: 1 },
  templates: [],
  libraryGroups: [],
  customColors: [],
  canvases: [],
};

/** Every title, label and text of the page longer than `limit` characters, with where it is; a table cell shows its text in its own box. */
const longPageTexts = (page, limit) =>
  page.evaluate((limit) => {
    const found = [];
    const where = (element) => `${element.tagName.toLowerCase()}${element.className && typeof element.className === "string" ? "." + element.className.split(" ")[0] : ""}`;
    for (const element of document.querySelectorAll("*")) {
      for (const attribute of element.attributes) if (attribute.value.length > limit) found.push(`${where(element)}[${attribute.name}]: ${attribute.value.length} characters, "${attribute.value.slice(0, 24)}…"`);
    }
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let text = walker.nextNode(); text; text = walker.nextNode()) if (text.data.length > limit && !text.parentElement.closest(".table-cell-content")) found.push(`text in ${where(text.parentElement)}: ${text.data.length} characters, "${text.data.slice(0, 24)}…"`);
    return found;
  }, limit);

test("a project with texts of a megabyte shows them cut everywhere but in the fields that edit them, and its inspector header stays inside the panel", async () => {
  const { page, context, problems } = await openApp(suite.browser, `${suite.url}/`);
  await openProjectText(page, JSON.stringify(project), project.name);
  const card = page.locator('.react-flow__node[data-id="long"]');

  assert.equal(await card.locator(".task-title").textContent(), shown(texts.title));
  assert.equal(await card.locator(".task-title").getAttribute("title"), shown(texts.title));
  assert.equal(await page.locator('.react-flow__node[data-id="group"] .frame-title').textContent(), shown(texts.group));
  assert.equal(await card.locator(".port-label").textContent(), shown(texts.port));

  await card.locator(".task-title").click();
  const inspector = page.locator("aside.inspector");
  const header = inspector.locator(".inspected-node strong");
  assert.equal(await header.textContent(), shown(texts.title));
  const [row, heading] = [await inspector.locator(".inspected-node").boundingBox(), await header.boundingBox()];
  assert.ok(heading.x + heading.width <= row.x + row.width + 0.5, `the header ends at ${heading.x + heading.width}, the panel's content at ${row.x + row.width}`);
  assert.ok((await statusText(page)).includes(shown(texts.title)), "the status bar names the node, cut");

  // The hover card of the wire.
  const middle = await page.locator(".react-flow__edge-path").evaluate((path) => {
    const point = path.getPointAtLength(path.getTotalLength() / 2);
    const matrix = path.getScreenCTM();
    return { x: matrix.a * point.x + matrix.e, y: matrix.d * point.y + matrix.f };
  });
  await page.mouse.move(middle.x, middle.y);
  const hoverCard = page.getByRole("tooltip");
  await hoverCard.waitFor();
  assert.deepEqual(await hoverCard.locator(".wire-tooltip-end strong").allTextContents(), [shown(texts.port), "Records"]);
  assert.deepEqual(await hoverCard.locator(".wire-tooltip-end small").allTextContents(), [shown(texts.title), "Short"]);
  await screenshot(page, "long-texts");

  // Nothing in the page, hover titles and labels included, holds a text much longer than that.
  assert.deepEqual(await longPageTexts(page, 1000), []);

  // The fields that edit the texts hold them whole, and edit them whole.
  assert.ok(await holds(inspector.getByLabel("Node name"), made.title), "the name field holds the whole title");
  assert.ok(await holds(inspector.getByLabel("Output ports name 1"), made.port), "the port's field holds its whole name");
  const group = page.locator('.react-flow__node[data-id="group"] .frame-title');
  await group.click();
  const groupField = inspector.getByLabel("Group name");
  await groupField.focus();
  await page.keyboard.press("Control+End");
  await page.keyboard.type("!");
  assert.ok(await holds(groupField, made.group, "!"), "the group's name field edits the whole name");
  assert.equal(await group.textContent(), shown(texts.group));
  await group.dblclick();
  assert.ok(await holds(page.getByRole("textbox", { name: "Edit group name" }), made.group, "!"), "the group's heading edits the whole name");
  await page.keyboard.press("Escape");

  assert.deepEqual(problems, []);
  await context.close();
});
