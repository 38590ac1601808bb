// The generated projects of the benchmarks: frames of twelve nodes (io
// nodes, some linked to presets, a comment, a table of 36 cells, and packed
// nodes three levels deep) joined by one chain of wires, about `target` nodes
// in all. With `tableRows`, each table has that many rows of six cells
// instead of six: at 20,000 nodes, 151 rows make a project of about 44.8 MB
// (`bigTableRows`), 6 one of 23.7 MB.
const palette = ["#6edec4", "#7faaf5", "#ae96f7", "#ee8ba4", "#eeb76b", "#9ba9bf"];
const port = (id, name, type) => ({ id, name, type });

function templateDefinition(index) {
  return {
    format: "vellicor-node",
    version: 1,
    title: `Preset ${index}`,
    kind: "io",
    color: palette[index % palette.length],
    opacity: 1,
    glyph: "filter",
    inputs: [port("rows", "Records", "list"), port("limit", "Limit", "int")],
    outputs: [port("result", "Result", "list")],
  };
}

/** The most rows (or columns) a table may have. */
const tableLimit = 10000;

/** Rows per table that give the 20,000-node project about 44.8 MB. */
export const bigTableRows = 151;

/** A generated project with about `target` nodes in all (inner canvases included), its tables `tableRows` rows high. */
export function generateProject(target, { tableRows = 6 } = {}) {
  let count = 0;
  const templates = Array.from({ length: 20 }, (_, index) => ({ ...templateDefinition(index), id: `template-${index}`, groupId: "library-1" }));

  const ioNode = (id, position, parentId, index) => {
    count += 1;
    const preset = index % 3 === 0 ? templates[index % templates.length] : undefined;
    const data = preset
      ? { ...templateDefinition(index % templates.length), collapsed: false, templateId: preset.id }
      : { ...templateDefinition(index), title: `Step ${index}`, note: `Node ${index} of the generated project`, collapsed: index % 7 === 0 };
    return { id, type: "task", position, ...(parentId ? { parentId } : {}), data };
  };
  const tableNode = (id, position, parentId) => {
    count += 1;
    const cells = [["name", "value", "unit", "low", "high", "note"]];
    for (let row = 1; row < tableRows; row += 1) cells.push([`item ${row}`, String(row * 7), "m", String(row), String(row * 10), row % 2 ? "checked" : ""]);
    return {
      id, type: "task", position, ...(parentId ? { parentId } : {}),
      data: { format: "vellicor-node", version: 1, title: "Table", kind: "table", table: { showTitle: true, rows: tableRows, columns: 6, rowHeights: [], columnWidths: [120], cells }, tableSize: { width: 344, height: 212 }, color: "#6edec4", opacity: 1, glyph: "table", inputs: [port("table-in", "Records", "list")], outputs: [port("table-out", "Records", "list")], collapsed: false },
    };
  };
  const commentNode = (id, position, parentId, index) => {
    count += 1;
    return {
      id, type: "task", position, ...(parentId ? { parentId } : {}),
      data: { format: "vellicor-node", version: 1, title: "Note", kind: "comment", note: `Check the **limits** of step ${index} before the run.`, color: "#eeb76b", opacity: 1, glyph: "comment", inputs: [port("comment-in", "", "string")], outputs: [port("comment-out", "", "string")], collapsed: false },
    };
  };
  const interfaceNode = (id, boundary, ports) => {
    count += 1;
    return { id, type: "task", position: { x: boundary === "input" ? 0 : 900, y: 150 }, data: { format: "vellicor-node", version: 1, title: boundary === "input" ? "Input" : "Output", kind: "io", color: boundary === "input" ? palette[1] : palette[3], opacity: 1, glyph: boundary === "input" ? "inlet" : "outlet", inputs: boundary === "input" ? [] : ports, outputs: boundary === "input" ? ports : [], collapsed: false, boundary } };
  };
  const wire = (id, source, sourceHandle, target, targetHandle) => ({ id, source, target, sourceHandle, targetHandle, arrow: "forward" });

  /** A packed node whose inside holds three steps and, above the last level, another packed node. */
  const packedNode = (id, position, parentId, depth) => {
    count += 1;
    const inputs = [port("in", "Records", "list")];
    const outputs = [port("out", "Result", "list")];
    const nodes = [interfaceNode("inlet", "input", inputs), interfaceNode("outlet", "output", outputs)];
    for (let step = 0; step < 3; step += 1) nodes.push(ioNode(`step-${step}`, { x: 200 + step * 250, y: 100 }, undefined, step + 1));
    const edges = [wire("w-in", "inlet", "in", "step-0", "rows"), wire("w-0", "step-0", "result", "step-1", "rows"), wire("w-1", "step-1", "result", "step-2", "rows"), wire("w-out", "step-2", "result", "outlet", "out")];
    if (depth > 1) nodes.push(packedNode("inner", { x: 400, y: 300 }, undefined, depth - 1));
    return {
      id, type: "task", position, ...(parentId ? { parentId } : {}),
      data: { format: "vellicor-node", version: 1, title: `Packed ${id}`, kind: "io", color: palette[2], opacity: 1, glyph: "package", inputs, outputs, subgraph: { title: `Inside ${id}`, nodes, edges }, collapsed: false },
    };
  };

  const nodes = [];
  const edges = [];
  let previous;
  let index = 0;
  for (let block = 0; count < target; block += 1) {
    const frameId = `group-${block}`;
    nodes.push({ id: frameId, type: "frame", position: { x: (block % 20) * 1400, y: Math.floor(block / 20) * 900 }, width: 1300, height: 800, data: { title: `Group ${block}`, color: palette[block % palette.length], opacity: 1, collapsed: false, manualSize: false } });
    count += 1;
    for (let slot = 0; slot < 12 && count < target; slot += 1, index += 1) {
      const id = `node-${index}`;
      const position = { x: 24 + (slot % 4) * 300, y: 46 + Math.floor(slot / 4) * 220 };
      let node;
      if (slot === 5 && block % 2 === 0) node = packedNode(id, position, frameId, 3);
      else if (slot === 9) node = tableNode(id, position, frameId);
      else if (slot === 2) node = commentNode(id, position, frameId, index);
      else node = ioNode(id, position, frameId, index);
      nodes.push(node);
      if (node.data.kind === "comment") continue;
      const inputPort = node.data.kind === "table" ? "table-in" : node.data.subgraph ? "in" : "rows";
      const outputPort = node.data.kind === "table" ? "table-out" : node.data.subgraph ? "out" : "result";
      if (previous) edges.push(wire(`link-${index}`, previous.id, previous.output, id, inputPort));
      previous = { id, output: outputPort };
    }
  }
  const project = {
    format: "vellicor", version: 1, name: `Generated ${target}`, nodes, edges, viewport: { x: 0, y: 0, zoom: 0.5 },
    templates, libraryGroups: [{ id: "library-1", title: "Presets", path: "Presets" }], customColors: ["#123456"], canvases: [],
  };
  return { text: JSON.stringify(project, null, 2), nodes: count };
}

/**
 * The projects that a benchmark's arguments ask for: node counts, each
 * followed by "t" for tables of `bigTableRows` rows ("20000t": the 20,000-node
 * project of about 44.8 MB); `defaults` when none is given. `key` tells the
 * sizes apart, `tableRows` goes to `generateProject`.
 */
export function projectSizes(args, defaults = [1000, 5000, 20000]) {
  const asked = args.filter((arg) => /^[1-9]\d*t?$/.test(arg));
  return (asked.length > 0 ? asked : defaults.map(String)).map((key) => ({ key, count: Number.parseInt(key, 10), tableRows: key.endsWith("t") ? bigTableRows : 6 }));
}

/** The node whose title `longTextProjects` makes long: an io node of the first frame, linked to no preset. */
export const longTitleNode = "node-7";

/**
 * Two projects of the same size in UTF-8 for the long-text benchmark, from
 * the generated project of about `nodes` nodes: in `long`, the title of
 * `longTitleNode` is `bytes` bytes of words in English and Chinese; in
 * `plain`, every text is short and the tables have 24 columns and as many
 * rows as make the file as large (their cells hold a number or a word each).
 * Each comes as its text and its name.
 */
export function longTextProjects(bytes = 5_000_000, nodes = 60) {
  const words = "Long step title 很长的步骤名称 ";
  const title = words.repeat(Math.ceil(bytes / Buffer.byteLength(words)));
  const project = JSON.parse(generateProject(nodes).text);
  project.name = "Long title";
  project.nodes.find((node) => node.id === longTitleNode).data.title = title.slice(0, (title.length * bytes) / Buffer.byteLength(title));
  const long = JSON.stringify(project, null, 2);
  const size = Buffer.byteLength(long);
  const columns = 24;
  const sized = (rows) => {
    const plain = JSON.parse(generateProject(nodes).text);
    plain.name = "Long tables";
    for (const node of plain.nodes) {
      if (node.data.kind !== "table") continue;
      const cells = Array.from({ length: rows }, (_, row) => Array.from({ length: columns }, (_, column) => (row === 0 ? `field ${column}` : `${row * (column + 1)}`)));
      Object.assign(node.data.table, { rows, columns, cells });
    }
    return JSON.stringify(plain, null, 2);
  };
  // The fewest rows that make it at least as large, no more than a table may have.
  let [low, high] = [6, 12];
  while (Buffer.byteLength(sized(high)) < size && high < tableLimit) [low, high] = [high, Math.min(high * 2, tableLimit)];
  while (high - low > 1) {
    const middle = Math.floor((low + high) / 2);
    if (Buffer.byteLength(sized(middle)) < size) low = middle;
    else high = middle;
  }
  const plain = sized(high);
  if (Buffer.byteLength(plain) < size) throw new Error(`${nodes} nodes make no project as large as ${size} bytes`);
  return { long: { text: long, name: "Long title" }, plain: { text: plain, name: "Long tables" } };
}
