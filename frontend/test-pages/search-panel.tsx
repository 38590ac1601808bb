// Test page of the project search panel: a fixed project, a switch for the
// owner's busy state, a button that edits the project, and a log of what the
// panel reported (also kept in window.testEvents).
import { StrictMode, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { loadProject, mainLocation, updateAtLocation, updateTaskData, type Project } from "../src/document";
import { SearchPanel } from "../src/canvas/search";
import { setLanguage } from "../src/shell/i18n";
import "../src/canvas/widgets/widgets.css";
import "../src/canvas/search/search.css";
import "./test-page.css";

declare global {
  interface Window {
    testEvents: unknown[];
  }
}

const language = new URLSearchParams(location.search).get("lang");
if (language === "zh-CN" || language === "en") setLanguage(language);

const port = (id: string, name: string) => ({ id, name, type: "list" });
const task = (id: string, title: string, x: number, extra: Record<string, unknown> = {}) => ({
  id,
  type: "task",
  position: { x, y: 0 },
  data: { title, kind: "io", color: "#7faaf5", glyph: "box", collapsed: false, inputs: [port("in", "Input")], outputs: [port("out", "Result")], ...extra },
});
const inner = {
  nodes: [
    task("inlet", "Input", 0, { boundary: "input", inputs: [], outputs: [] }),
    task("outlet", "Output", 900, { boundary: "output", inputs: [], outputs: [] }),
    task("deep", "Match deep", 300, { color: "#ee8ba4" }),
  ],
  edges: [],
};

/**
 * Ten "Match n" nodes in a chain (each with an input "Rows"), a packed node
 * with "Match deep" inside, and nodes for the literal and excerpt cases.
 */
function fixture(): Project {
  const matches = Array.from({ length: 10 }, (_, index) => task(`m${index + 1}`, `Match ${index + 1}`, index * 300, { inputs: [port("in", "Rows")] }));
  return loadProject({
    format: "vellicor",
    version: 1,
    name: "Search page",
    templates: [],
    nodes: [
      ...matches,
      task("dot", "file.txt", 0),
      task("nodot", "filextxt", 300),
      task("long", "a".repeat(20) + "Token" + "b".repeat(75), 600),
      task("packed", "Packed node", 900, { inputs: [], outputs: [], subgraph: inner }),
    ],
    edges: matches.slice(1).map((node, index) => ({ id: `w${index}`, source: matches[index].id, sourceHandle: "out", target: node.id, targetHandle: "in" })),
  });
}

window.testEvents = [];

function Page() {
  const [project, setProject] = useState(fixture);
  const [blocked, setBlocked] = useState(false);
  const [shown, setShown] = useState(true);
  const [log, setLog] = useState<string[]>([]);
  const inputRef = useRef<HTMLInputElement>(null);
  const record = (event: Record<string, unknown>, line: string) => {
    window.testEvents.push(event);
    setLog((lines) => [...lines, line]);
  };
  return (
    <div className="test-page">
      <div className="test-controls">
        <label>
          <input type="checkbox" checked={blocked} onChange={(event) => setBlocked(event.target.checked)} /> blocked
        </label>
        <button type="button" onClick={() => setProject((value) => updateAtLocation(value, mainLocation, (graph) => updateTaskData(graph, "dot", { title: "file.txt renamed" })))}>
          edit project
        </button>
        <button type="button" onClick={() => setShown(true)}>
          open search
        </button>
      </div>
      <div className="test-stage">
        <pre className="test-log" data-testid="log">
          {log.join("\n")}
        </pre>
      </div>
      {shown && (
        <SearchPanel
          project={project}
          inputRef={inputRef}
          blocked={blocked}
          onJump={(hit, scope) => record({ type: "jump", key: hit.key, scope }, `jump ${hit.key} ${scope}`)}
          onClose={() => {
            record({ type: "close" }, "close");
            setShown(false);
          }}
        />
      )}
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
