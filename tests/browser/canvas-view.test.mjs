// What the canvas shows: the view at mount and its controls, the legend,
// collapsed frames with proxy sockets, inherited opacity, labels, the hover
// card of a wire, compact-mode taps, double clicks, and screenshots of every
// node kind and arrow style in English and Chinese.
import assert from "node:assert/strict";
import { before, test } from "node:test";
import { screenshot } from "./lib.mjs";
import { box, centre, graphOf, io, loadGraph, mouseDrag, nodeOf, openCanvas, setViewport, canvasSuite } from "./canvas-lib.mjs";

const env = canvasSuite();
let page;

before(async () => {
  ({ page } = await openCanvas(env));
});

const transform = () => page.evaluate(() => document.querySelector(".react-flow__viewport").style.transform);
const zoomText = () => page.locator(".zoom-value").textContent();
const calls = (name) => page.evaluate((wanted) => window.harness.calls.filter((call) => call.name === wanted).map((call) => call.args), name);

test("the view at mount: a stored viewport as it is, an empty graph at the origin, other graphs fitted", async () => {
  await loadGraph(page, { viewport: { x: 40, y: 70, zoom: 0.78 }, nodes: [io("a", 0, 0)] });
  assert.equal(await transform(), "translate(40px, 70px) scale(0.78)");
  await loadGraph(page, { nodes: [] });
  assert.equal(await transform(), "translate(0px, 0px) scale(1)");
  const hint = page.locator(".canvas-empty");
  assert.deepEqual(await hint.locator("strong, span").allTextContents(), ["Canvas is empty", "Add nodes from the library"]);
  await loadGraph(page, { nodes: [io("a", 0, 0), io("b", 300, 100)] });
  const zoom = Number(/scale\(([\d.]+)\)/.exec(await transform())[1]);
  assert.ok(zoom > 0.5 && zoom <= 1.04, String(zoom));
});

test("the view controls: zoom limits, reset, fit all", async () => {
  await loadGraph(page, { viewport: { x: 0, y: 0, zoom: 1 }, nodes: [io("a", 0, 0), io("b", 300, 100)] });
  const zoomOut = page.getByRole("button", { name: "Zoom out" });
  const zoomIn = page.getByRole("button", { name: "Zoom in" });
  // Each step is animated over 120 ms; step until the limit shows.
  const stepUntil = async (button, text) => {
    for (let i = 0; i < 40 && (await zoomText()) !== text; i += 1) {
      await button.click();
      await page.waitForTimeout(150);
    }
    assert.equal(await zoomText(), text);
  };
  await stepUntil(zoomOut, "12%");
  await stepUntil(zoomIn, "300%");
  await page.getByRole("button", { name: "Reset zoom to 100%" }).click();
  await page.waitForFunction(() => document.querySelector(".zoom-value").textContent === "100%");
  await page.getByRole("button", { name: "Fit all nodes" }).click();
  await page.waitForTimeout(300);
  assert.ok(Number.parseInt(await zoomText(), 10) <= 104);
  await loadGraph(page, { viewport: { x: 300, y: -20, zoom: 2 }, nodes: [] });
  await page.getByRole("button", { name: "Fit all nodes" }).click();
  await page.waitForFunction(() => document.querySelector(".react-flow__viewport").style.transform === "translate(0px, 0px) scale(1)");
  assert.equal(await page.getByRole("button", { name: "Focus selection" }).isDisabled(), true);
});

test("the legend lists the types of same-type wires, hidden ones included, beside the minimap", async () => {
  await loadGraph(
    page,
    {
      nodes: [
        { id: "f", frame: true, x: 0, y: 0, collapsed: true },
        io("a", 24, 46, { parent: "f" }),
        io("b", 24, 200, { parent: "f" }),
        io("c", 500, 0, { inputs: ["in:int"], outputs: ["out:float"] }),
      ],
      wires: [
        ["inside", "a", 0, "b", 0],
        ["mixed", "c", 0, "a", 0],
      ],
    },
    2,
  );
  const legend = page.getByRole("region", { name: "Connection legend" });
  assert.deepEqual(await legend.locator("li").allTextContents(), ["int"]);
  assert.match(await page.locator("section.stage").getAttribute("class"), /^stage tool-pointer has-wire-legend$/);
  const place = () => legend.evaluate((element) => [getComputedStyle(element).right, getComputedStyle(element).maxHeight]);
  assert.deepEqual(await place(), ["174px", "106px"]);
  await page.evaluate(() => window.harness.setCompact(true));
  await page.waitForFunction(() => getComputedStyle(document.querySelector(".wire-legend")).right === "114px");
  assert.deepEqual(await place(), ["114px", "70px"]);
  await page.evaluate(() => window.harness.setCompact(false));
  // A float-to-int wire alone adds nothing.
  await loadGraph(page, { nodes: [io("c", 500, 0, { outputs: ["out:float"] }), io("d", 900, 0)], wires: [["mixed", "c", 0, "d", 0]] });
  assert.equal(await page.locator(".wire-legend").count(), 0);
  assert.equal(await page.locator("section.stage").getAttribute("class"), "stage tool-pointer");
});

test("the minimap draws the nodes in their colours, follows a drag, and pans and zooms the view", async () => {
  await loadGraph(page, { viewport: { x: 100, y: 150, zoom: 1 }, nodes: [io("a", 0, 0, { color: "#ee8ba4" }), io("b", 500, 300)] });
  const minimap = page.getByRole("img", { name: "Canvas minimap" });
  // [fill, path] of each drawn colour; the pink one is node a's.
  const paths = () => page.evaluate(() => [...document.querySelectorAll(".minimap-nodes path")].map((path) => [path.style.fill, path.getAttribute("d")]));
  const pink = "rgb(238, 139, 164)";
  const pinkPath = async () => (await paths()).find(([fill]) => fill === pink)?.[1];
  await page.waitForFunction(() => document.querySelectorAll(".minimap-nodes path").length === 2);
  assert.deepEqual((await paths()).map(([fill]) => fill).sort(), ["rgb(110, 222, 196)", pink].sort());
  const before = await pinkPath();
  assert.match(before, /^M0,0h224v\d+(\.\d+)?h-224z$/);

  await mouseDrag(page, centre(await box(page, '.react-flow__node[data-id="a"] .task-title')), 0, 200);
  // Redrawn on the frame after the drop.
  await page.waitForFunction(() => [...document.querySelectorAll(".minimap-nodes path")].some((path) => path.getAttribute("d").startsWith("M0,200h224v")));
  assert.match(await pinkPath(), /^M0,200h224v/);

  const start = await transform();
  const map = await minimap.boundingBox();
  await mouseDrag(page, centre(map), 20, 10, { steps: 4 });
  await page.waitForFunction((old) => document.querySelector(".react-flow__viewport").style.transform !== old, start);
  assert.match(await transform(), /scale\(1\)$/);
  await page.mouse.move(map.x + map.width / 2, map.y + map.height / 2);
  await page.mouse.wheel(0, -200);
  await page.waitForFunction(() => !/scale\(1\)$/.test(document.querySelector(".react-flow__viewport").style.transform));
});

test("collapsed frames carry one proxy socket per crossing wire; wires inside one are hidden", async () => {
  await loadGraph(
    page,
    {
      nodes: [
        { id: "A", frame: true, x: 0, y: 0, collapsed: true },
        io("a", 24, 46, { parent: "A", outputs: ["out:int"] }),
        { id: "inner", frame: true, x: 24, y: 200, parent: "A", collapsed: true },
        io("a2", 24, 46, { parent: "inner" }),
        { id: "B", frame: true, x: 600, y: 0, collapsed: true },
        io("b", 24, 46, { parent: "B", inputs: ["x:int", "y:int", "z:int"] }),
      ],
      wires: [
        ["w1", "a", 0, "b", 0],
        ["w2", "a", 0, "b", 1],
        ["w3", "a2", 0, "b", 2],
        ["w4", "a", 0, "a2", 0],
      ],
    },
    2,
  );
  const sockets = (frame) =>
    page.evaluate(
      (id) => [...document.querySelectorAll(`.react-flow__node[data-id="${id}"] .node-socket`)].map((socket) => socket.dataset.handleid),
      frame,
    );
  assert.deepEqual(await sockets("A"), ["outputs-w1", "outputs-w2", "outputs-w3"]);
  assert.deepEqual(await sockets("B"), ["inputs-w1", "inputs-w2", "inputs-w3"]);
  const drawn = await page.evaluate(() => [...document.querySelectorAll(".react-flow__edge")].map((edge) => edge.dataset.id));
  assert.deepEqual(drawn, ["w1", "w2", "w3"]);
  // The proxies sit at mid-height of the 46-pixel heading and take no connection.
  const proxy = await page.locator('.react-flow__node[data-id="A"] .node-socket').first();
  assert.equal(await proxy.getAttribute("tabindex"), "-1");
  const frameBox = await box(page, '.react-flow__node[data-id="A"]');
  assert.ok(Math.abs(centre(await proxy.boundingBox()).y - frameBox.y - 23) <= 1);
  assert.equal(await page.locator('.react-flow__node[data-id="A"]').getAttribute("aria-label"), "Group: A");
  assert.equal((await page.locator('.react-flow__node[data-id="A"] .frame-count').textContent()), "2 members");
});

test("opacity is inherited from frames and halved for cut nodes", async () => {
  await loadGraph(page, {
    nodes: [{ id: "f", frame: true, x: 0, y: 0, opacity: 0.5 }, io("m", 24, 46, { parent: "f", opacity: 0.5 }), io("n", 400, 0)],
    wires: [["w", "m", 0, "n", 0]],
  });
  const opacity = (id) => page.evaluate((value) => document.querySelector(`.react-flow__node[data-id="${value}"]`).style.opacity, id);
  assert.equal(await opacity("m"), "0.25");
  await page.evaluate(() => window.harness.setCut(["m"]));
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="m"]').style.opacity === "0.125");
  assert.equal(await page.locator(".react-flow__edge.wire-cut").count(), 1);
  await page.evaluate(() => window.harness.setCut(undefined));
});

test("accessible names of nodes, frames, wires and sockets; frame counts", async () => {
  await loadGraph(page, {
    nodes: [
      { id: "f", frame: true, x: 0, y: 0, title: "" },
      io("a", 24, 46, { parent: "f", title: "Alpha", outputs: ["int"] }),
      io("b", 24, 200, { parent: "f", title: "", inputs: ["Beta:int"] }),
      io("c", 24, 360, { parent: "f", title: "Gamma" }),
    ],
    wires: [["w", "a", 0, "b", 0, "both"]],
  });
  assert.equal(await page.locator('.react-flow__node[data-id="a"]').getAttribute("aria-label"), "Node: Alpha");
  assert.equal(await page.locator('.react-flow__node[data-id="b"]').getAttribute("aria-label"), "Node: Untitled node");
  assert.equal(await page.locator('.react-flow__node[data-id="f"]').getAttribute("aria-label"), "Group: Untitled group");
  assert.equal(await page.locator(".react-flow__edge").getAttribute("aria-label"), "Connection: Alpha ↔ Beta");
  assert.equal(await page.locator('.react-flow__node[data-id="f"] .frame-count').textContent(), "3 Nodes");
  assert.equal(
    await page.locator('.react-flow__node[data-id="a"] .outputs .node-socket').getAttribute("aria-label"),
    "Output: Unnamed port (int)",
  );
  assert.equal(await page.locator('.react-flow__node[data-id="a"] .outputs .node-socket').getAttribute("title"), "Output: Unnamed port · int");
});

test("the hover card of a wire fits the stage and hides on a press", async () => {
  const narrow = await openCanvas(env, "fixture=empty", { viewport: { width: 200, height: 600 } });
  const small = narrow.page;
  await loadGraph(small, { nodes: [io("a", 0, 0, { title: "Alpha" }), io("b", 0, 400, { title: "Beta" })], wires: [["w", "a", 0, "b", 0]] });
  await setViewport(small, { x: 20, y: 100, zoom: 0.5 });
  const path = await small.locator(".react-flow__edge-path").evaluate((element) => {
    const point = element.getPointAtLength(element.getTotalLength() * 0.5);
    const m = element.getScreenCTM();
    return { x: m.a * point.x + m.e, y: m.d * point.y + m.f };
  });
  await small.mouse.move(path.x, path.y);
  const card = small.getByRole("tooltip");
  await card.waitFor();
  const shown = await card.evaluate((element) => ({ width: element.style.width, left: element.style.left }));
  assert.equal(shown.width, "184px");
  assert.ok(Number.parseFloat(shown.left) >= 8 && Number.parseFloat(shown.left) <= 200 - 184 - 8 + 0.001, shown.left);
  const ends = await card.locator(".wire-tooltip-end strong").allTextContents();
  assert.deepEqual(ends.sort(), ["in", "out"]);
  await small.mouse.down();
  assert.equal(await small.getByRole("tooltip").count(), 0);
  await small.mouse.up();
  assert.deepEqual(narrow.problems, []);
  await narrow.context.close();
});

test("double clicks inspect nodes and put a Dot into a wire; a context-menu request is reported", async () => {
  await loadGraph(page, { nodes: [io("a", 0, 0), io("b", 500, 0)], wires: [["w", "a", 0, "b", 0]] });
  await setViewport(page, { x: 100, y: 200, zoom: 1 });
  await page.locator('.react-flow__node[data-id="a"] .node-glyph').dblclick();
  assert.deepEqual(await calls("onInspect"), [["a"]]);
  // A double click on the title edits it instead.
  await page.locator('.react-flow__node[data-id="a"] .task-title').dblclick();
  await page.getByRole("textbox", { name: "Edit node name" }).press("Escape");
  assert.deepEqual(await calls("onInspect"), [["a"]]);
  const before = await transform();
  await page.mouse.dblclick(100 + 360, 200 + 67);
  assert.equal(await transform(), before, "double clicks never zoom");
  await page.waitForFunction(() => window.harness.graph().edges.length === 2);
  const dot = (await graphOf(page)).nodes.find((node) => node.data.kind === "dot");
  assert.ok(dot, "a Dot was added");
  await page.mouse.click(700, 600, { button: "right" });
  assert.deepEqual(await calls("onContextMenu"), [[700, 600]]);
});

test("compact pointer mode: taps toggle nodes and pick single wires", async () => {
  await loadGraph(page, { nodes: [io("a", 0, 0), io("b", 500, 0)], wires: [["w", "a", 0, "b", 0]] });
  await setViewport(page, { x: 100, y: 200, zoom: 1 });
  await page.evaluate(() => window.harness.setCompact(true));
  const selected = async () => {
    const graph = await graphOf(page);
    return [...graph.nodes.filter((node) => node.selected).map((node) => node.id), ...graph.edges.filter((wire) => wire.selected).map((wire) => wire.id)];
  };
  await page.locator('.react-flow__node[data-id="a"] .task-title').click();
  await page.locator('.react-flow__node[data-id="b"] .task-title').click();
  assert.deepEqual(await selected(), ["a", "b"]);
  await page.locator('.react-flow__node[data-id="a"] .task-title').click();
  assert.deepEqual(await selected(), ["b"]);
  await page.mouse.click(100 + 360, 200 + 67);
  assert.deepEqual(await selected(), ["w"]);
  await page.mouse.click(100 + 360, 200 + 300);
  assert.deepEqual(await selected(), []);
  await page.evaluate(() => window.harness.setCompact(false));
});

for (const language of ["en", "zh-CN"]) {
  test(`screenshots of every node kind and arrow style, and guides mid-drag (${language})`, async () => {
    const opened = await openCanvas(env, `lang=${language}`);
    const shot = opened.page;
    await shot.waitForFunction(() => document.querySelectorAll(".react-flow__node").length > 10);
    await shot.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await screenshot(shot, `canvas-showcase-${language}`);
    // Drag the comment so that it sits between the image and... aligned with Parameters' left edge.
    const comment = centre(await box(shot, '.react-flow__node[data-id="comment"] .task-heading'));
    await mouseDrag(shot, comment, -27, 0, {
      steps: 6,
      during: async () => {
        await shot.locator(".drag-guides").waitFor();
        await screenshot(shot, `canvas-guides-${language}`);
      },
    });
    const fonts = await shot.evaluate(() => document.fonts.check("12px system-ui", "画布"));
    assert.equal(fonts, true);
    assert.deepEqual(opened.problems, []);
    await opened.context.close();
  });
}

test("Chinese labels join their pieces without blanks", async () => {
  const opened = await openCanvas(env, "lang=zh-CN&fixture=empty");
  await loadGraph(opened.page, { nodes: [io("n", 0, 0, { inputs: ["a:int", "b:int"] })] });
  const label = opened.page.locator(".port-label").first();
  assert.equal(await label.getAttribute("aria-label"), "调整输入端口顺序：a");
  assert.equal(await label.getAttribute("title"), "a · int · 双击改名 · 拖动排序");
  assert.equal(await opened.page.locator(".frame-count").count(), 0);
  await opened.context.close();
});
