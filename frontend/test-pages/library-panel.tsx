// Test page of the library panel: a project's presets in folders against a
// library, the panel's view kept by the page, a switch that holds the answer
// to a preset creation, and a log of every wish the panel reported
// (window.testEvents). With ?count=N the project holds N presets in nested
// folders instead.
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import { newProject, type LibraryGroup, type Template } from "../src/document";
import { buildLibraryCatalog, buildPanelCatalog, LibraryPanel, newLibraryPanelView, type LibraryPanelView } from "../src/library";
import { nodeValue, preset as samplePreset } from "../src/library/fixtures/nodes";
import { setLanguage } from "../src/shell/i18n";
import "../src/shell/styles";
import "./test-page.css";

declare global {
  interface Window {
    testEvents: unknown[];
    /** While set, a preset creation waits until `finishCreate` is called with an error text or nothing. */
    holdCreate: boolean;
    finishCreate?: (error?: string) => void;
    setQuery: (query: string) => void;
  }
}

const params = new URLSearchParams(location.search);
const language = params.get("lang");
if (language === "zh-CN" || language === "en") setLanguage(language);
const count = Number(params.get("count") ?? "0");
// With "duplicate", the library holds one preset in two files.
const duplicate = params.has("duplicate");

// The library's sample nodes, each with one output as well.
const withOutput = (extra: Record<string, unknown>) => ({ outputs: [{ id: "out", name: "Result", type: "float" }], ...extra });
const node = (id: string, title: string, extra: Record<string, unknown> = {}) => nodeValue(id, title, withOutput(extra));
const preset = (id: string, title: string, groupId?: string, extra: Record<string, unknown> = {}): Template =>
  samplePreset(id, title, groupId, withOutput(extra));
const text = (value: unknown) => JSON.stringify(value, null, 2) + "\n";

function fixture() {
  if (count > 0) {
    const groups: LibraryGroup[] = [];
    for (let a = 0; a < 10; a += 1) {
      groups.push({ id: `g${a}`, title: `Group ${a}`, path: `Group ${a}` });
      for (let b = 0; b < 4; b += 1) groups.push({ id: `g${a}-${b}`, title: `Part ${b}`, path: `Group ${a}/Part ${b}` });
    }
    const templates = Array.from({ length: count }, (_, index) => preset(`n${index}`, `Node ${index} ${["alpha", "beta", "gamma", "delta"][index % 4]}`, `g${index % 10}-${index % 4}`));
    const files = Object.fromEntries(templates.filter((_, index) => index % 3 !== 0).map((template) => [`Group ${template.groupId!.slice(1).split("-")[0]}/Part ${template.groupId!.split("-")[1]}/${template.id}.json`, text(node(template.id, template.title))]));
    return { project: newProject(templates, groups), files, errors: [] as string[] };
  }
  const groups: LibraryGroup[] = [
    { id: "ga", title: "Sources", path: "Sources" },
    { id: "gb", title: "Files", path: "Sources/Files" },
    { id: "ge", title: "Empty", path: "Empty" },
  ];
  const templates = [
    preset("reader", "CSV reader", "gb"),
    preset("fetch", "Fetch page", "ga"),
    preset("clean", "Clean rows", "ga", { table: { showTitle: true, rows: 2, columns: 3, rowHeights: [24, 24], columnWidths: [80, 80, 80], cells: [["a", "b", "c"], ["d", "e", "f"]] }, kind: "table", inputs: [], outputs: [] }),
    preset("tally", "Tally"),
    preset("mean", "Mean"),
  ];
  const files = {
    "Sources/Files/reader.json": text(node("reader", "CSV reader")),
    "Sources/fetch.json": text(node("fetch", "Fetch page (old)")),
    "tally.json": text(node("tally", "Tally")),
    ...(duplicate ? { "Sources/tally.json": text(node("tally", "Tally")) } : {}),
  };
  return { project: newProject(templates, groups), files, errors: ["broken.json"] };
}

const { project, files, errors } = fixture();
const library = buildLibraryCatalog({ folders: [], files: Object.entries(files).map(([path, contents]) => ({ path, contents })), errors });
const catalog = buildPanelCatalog(project, library);

window.testEvents = [];
window.holdCreate = false;
const report = (...event: unknown[]) => window.testEvents.push(event);

function Page() {
  const [view, setView] = useState<LibraryPanelView>(newLibraryPanelView);
  window.setQuery = (query) => setView((current) => ({ ...current, query }));
  return (
    <div style={{ display: "grid", gridTemplateColumns: "260px 1fr", height: "100%" }}>
      <LibraryPanel
        catalog={catalog}
        error={params.get("error") ?? undefined}
        saveDisabled={params.has("saveDisabled")}
        view={view}
        onViewChange={(next) => {
          report("view", next);
          setView(next);
        }}
        onAdd={(definition) => report("add", definition.id)}
        onSave={(ids) => report("save", ids)}
        onRemove={(ids) => report("remove", ids)}
        onCreateGroup={(path) => report("createGroup", path)}
        onRemoveGroup={(path) => report("removeGroup", path)}
        onCreateTemplate={(name, folder) => {
          report("createTemplate", name, folder);
          if (!window.holdCreate) return Promise.resolve();
          return new Promise<void>((resolve, reject) => {
            window.finishCreate = (error) => (error === undefined ? resolve() : reject(new Error(error)));
          });
        }}
        onMoveTemplate={(paths, folder) => report("move", paths, folder)}
        onReload={() => report("reload")}
        onClose={() => report("close")}
        open={false}
      />
      <div className="drop-zone" style={{ background: "#11151e" }} />
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
document.body.dataset.ready = "true";
