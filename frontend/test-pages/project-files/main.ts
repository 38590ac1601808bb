// Test page of the project files: the start document, open, save and save as
// through the browser's pickers or their fallbacks, the draft written after
// each edit, and the PNG hand-off. It plays the shell's part in the least
// way: one document, one target, a notice line. What happens is logged on
// the window for the browser tests.
import {
  fileInputFallback,
  initialDocument,
  openLocalProject,
  readWireArrowPreference,
  saveCanvasPng,
  saveLocalProject,
  saveLocalProjectAs,
  subscribeDraftProblems,
  writeWireArrowPreference,
  writeWorkspaceDraft,
  type ProjectTarget,
} from "../../src/document/files";
import { parseProjectText } from "../../src/document/read";
import { serializeProject } from "../../src/document/write";
import type { ArrowStyle, Project } from "../../src/document/types";
import { translate, translateMessage } from "../../src/shell/i18n/language";
import { setTelemetryClient } from "../../src/telemetry/telemetry";

interface FilesLog {
  telemetry: unknown[][];
  problems: Array<{ kind: string; message: string }>;
  results: unknown[];
  notices: Array<{ message: string; error: boolean }>;
}

const log: FilesLog = { telemetry: [], problems: [], results: [], notices: [] };
setTelemetryClient({
  record: () => undefined,
  feature: () => undefined,
  error: (module, code) => log.telemetry.push(["error", module, code]),
  operation: (name, outcome, duration, mode) => log.telemetry.push(["operation", name, outcome, mode, typeof duration]),
});

const start = initialDocument();
let project: Project = start.project;
let dirty = start.dirty;
let source: string = start.source;
let target: ProjectTarget | null = null;
let busy = false;

const byId = (id: string) => document.getElementById(id)!;

function notice(message: string, error = false): void {
  log.notices.push({ message, error });
  byId("notice").textContent = message;
  byId("notice").dataset.error = String(error);
}

function show(): void {
  byId("source").textContent = translate(source);
  byId("name").textContent = project.name;
  byId("dirty").textContent = dirty ? "Unsaved" : "Saved";
  byId("target").textContent = target === null ? "none" : target.kind === "desktop" ? target.path : target.kind === "browser" ? "browser " + target.handle.name : "read-only " + target.name;
}

subscribeDraftProblems((problem) => {
  log.problems.push(problem);
  notice(problem.message, true);
});

const fileInput = document.createElement("input");
fileInput.type = "file";
fileInput.className = "hidden-file";
fileInput.hidden = true;
fileInput.setAttribute("aria-label", translate("导入项目文件"));
document.body.append(fileInput);

function opened(text: string, next: ProjectTarget): void {
  project = parseProjectText(text);
  target = next;
  dirty = false;
  source = "Opened";
  log.results.push({ opened: project.name, target: next.kind });
  notice("Project opened");
  show();
}

async function guarded(work: () => Promise<void>): Promise<void> {
  if (busy) return;
  busy = true;
  try {
    await work();
  } catch (error) {
    notice(translateMessage(error instanceof Error ? error.message : String(error)), true);
  } finally {
    busy = false;
  }
}

fileInput.addEventListener("change", () => {
  const file = fileInput.files?.[0];
  fileInput.value = "";
  if (!file) return;
  void guarded(async () => opened(await file.text(), { kind: "read-only", name: file.name }));
});

byId("open").addEventListener("click", () =>
  guarded(async () => {
    const picked = await openLocalProject();
    log.results.push({ open: picked === null ? null : picked === fileInputFallback ? picked : picked.target.kind });
    if (picked === fileInputFallback) fileInput.click();
    else if (picked) opened(picked.contents, picked.target);
  }),
);

byId("save").addEventListener("click", () =>
  guarded(async () => {
    if (!target) throw new Error("No save target: use Save as.");
    await saveLocalProject(target, project);
    dirty = false;
    writeWorkspaceDraft(project, dirty);
    notice("Local project saved");
    show();
  }),
);

byId("save-as").addEventListener("click", () =>
  guarded(async () => {
    const next = await saveLocalProjectAs(project);
    log.results.push({ saveAs: next === null ? null : next.kind });
    if (!next) return;
    target = next;
    dirty = false;
    writeWorkspaceDraft(project, dirty);
    notice(next.kind === "read-only" ? "Project copy downloaded" : "Saved as a new local project");
    show();
  }),
);

byId("edit").addEventListener("click", () => {
  project = { ...project, name: project.name + "+" };
  dirty = true;
  writeWorkspaceDraft(project, dirty);
  show();
});

byId("export-png").addEventListener("click", () =>
  guarded(async () => {
    const canvas = document.createElement("canvas");
    canvas.width = 4;
    canvas.height = 3;
    const png = await new Promise<Blob>((done) => canvas.toBlob((blob) => done(blob!), "image/png"));
    log.results.push({ png: await saveCanvasPng(png, project.name) });
  }),
);

show();

// What the tests read and drive besides the buttons.
Object.assign(window, {
  __files: log,
  __filesPage: {
    start: { source: start.source, dirty: start.dirty, removedInputEdges: start.removedInputEdges, name: start.project.name },
    projectText: () => serializeProject(project, true),
    setProject: (text: string) => {
      project = parseProjectText(text);
      dirty = true;
      writeWorkspaceDraft(project, dirty);
      show();
    },
    openLocalProject: () => openLocalProject().then((picked) => (picked === null || typeof picked === "string" ? picked : picked.target.kind)),
    saveLocalProjectAs: () => saveLocalProjectAs(project).then((next) => next && next.kind),
    readWireArrowPreference,
    writeWireArrowPreference: (style: ArrowStyle) => writeWireArrowPreference(style),
  },
});
document.body.dataset.ready = "true";
