// The project as a whole and the undo history.
import {
  createHistory,
  findPresetConflicts,
  graphAtLocation,
  loadProject,
  newProject,
  normalizeTemplates,
  presetConflictNames,
  replaceConflictingPresets,
  takeHistoryStep,
  type ClipboardPayload,
  type HistoryDirection,
  type Project,
} from "../../document";
import { z } from "../../document/zod";
import { commitProject, defineOperation, type AutomationContext, type OperationEntry } from "../context";
import { AutomationError, documentSchema } from "../protocol";
import { newAutomationState } from "../state";
import { noParameters, titleSchema } from "../vocabulary";
import { openTabs } from "./tabs";

export const templateConflictPrefix = "预定义节点定义不同：";

function withoutCutMarks(clipboard: ClipboardPayload): ClipboardPayload {
  if (!clipboard.cutIds) return clipboard;
  const { cutIds: _cut, ...rest } = clipboard;
  return rest;
}

/** Puts a new project in place of the open one, with a fresh history; earlier edits of the batch go with the old history. */
export function replaceProject(context: AutomationContext, project: Project): void {
  const old = context.state;
  const state = newAutomationState(project);
  state.history = createHistory(1);
  if (old.localTemplates) state.localTemplates = old.localTemplates;
  if (old.builtins) state.builtins = old.builtins;
  state.view = { ...old.view, panel: null, help: false };
  if (old.clipboard) state.clipboard = withoutCutMarks(old.clipboard);
  context.state = state;
  context.replaced = true;
  context.changed = false;
}

/** One undo or redo step; the edits after it in the batch form a step of their own. */
export function runHistoryOperation(context: AutomationContext, direction: HistoryDirection) {
  const state = context.state;
  const step = takeHistoryStep(state.history, state.project, direction);
  if (step) {
    state.project = step.project;
    state.history = step.history;
    if (state.location && !graphAtLocation(state.project, state.location)) state.location = openTabs(state)[0]?.location ?? null;
    context.editGroup = {};
    context.changed = true;
  }
  return { changed: step !== undefined, canUndo: state.history.undo.length > 0, canRedo: state.history.redo.length > 0 };
}

function status(context: AutomationContext) {
  const { project, location, view, history, clipboard } = context.state;
  const graph = location ? graphAtLocation(project, location) : undefined;
  return {
    name: project.name,
    location,
    view,
    history: { canUndo: history.undo.length > 0, canRedo: history.redo.length > 0 },
    clipboard: clipboard ? { mode: clipboard.cutIds ? "cut" : "copy", source: clipboard.source } : null,
    selection: {
      nodes: graph ? graph.nodes.filter((node) => node.selected).map((node) => node.id) : [],
      edges: graph ? graph.edges.filter((wire) => wire.selected).map((wire) => wire.id) : [],
    },
  };
}

export const projectOperationsList: OperationEntry[] = [
  ["project.status", defineOperation("读取项目名称、当前画布、视图、历史、剪贴板和选择。", noParameters, (context) => status(context))],
  [
    "project.export",
    defineOperation("导出整个项目文档。", noParameters, (context) => loadProject(normalizeTemplates(context.state.project))),
  ],
  [
    "project.load",
    defineOperation(
      "用给定的项目文档替换当前项目。",
      z.strictObject({ document: documentSchema, templateConflicts: z.enum(["project", "local"]).optional() }),
      (context, { document, templateConflicts }) => {
        let project = loadProject(document);
        const conflicts = findPresetConflicts(project, context.state.localTemplates ?? []);
        if (conflicts.length > 0) {
          if (templateConflicts === undefined) throw new AutomationError("TEMPLATE_CONFLICT", templateConflictPrefix + presetConflictNames(conflicts));
          if (templateConflicts === "local") project = replaceConflictingPresets(project, conflicts).project;
        }
        replaceProject(context, project);
        return { name: project.name };
      },
    ),
  ],
  [
    "project.new",
    defineOperation(
      "新建项目，默认保留节点库。",
      z.strictObject({ name: titleSchema.optional(), keepLibrary: z.boolean().default(true) }),
      (context, { name, keepLibrary }) => {
        const current = context.state.project;
        const base = keepLibrary ? newProject(current.templates, current.libraryGroups, current.customColors) : newProject();
        const project = name === undefined ? base : { ...base, name };
        replaceProject(context, project);
        return { name: project.name };
      },
    ),
  ],
  [
    "project.rename",
    defineOperation("重命名项目。", z.strictObject({ name: titleSchema }), (context, { name }) => {
      commitProject(context, { ...context.state.project, name });
      return name;
    }),
  ],
  ["history.undo", defineOperation("撤销一步。", noParameters, (context) => runHistoryOperation(context, "undo"))],
  ["history.redo", defineOperation("重做一步。", noParameters, (context) => runHistoryOperation(context, "redo"))],
];
