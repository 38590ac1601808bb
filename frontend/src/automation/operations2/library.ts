// Operations on the project's presets and library groups, and the view of
// the library panel.
import {
  blankDefinition,
  builtinDefinitions,
  duplicateTitleMessage,
  isTitleTaken,
  newId,
  removeTemplates,
  templateFromNode,
  updateAtLocation,
  updateTaskData,
  type LibraryGroup,
  type Project,
  type Template,
} from "../../document";
import { z } from "../../document/zod";
import { builtinNotRemovableMessage, readOnlyGroupMessage } from "../../library/messages";
import { isBuiltinFolderPath, isBuiltinId } from "../../Nodes/builtinLibrary";
import { commitProject, currentCanvas, defineOperation, findTaskNode, requireFound, requireThat, type AutomationContext, type OperationEntry } from "../context";
import { noParameters, idSchema, titleSchema } from "../vocabulary";
import {
  interfaceTemplateMessage,
  libraryGroupExistsPrefix,
  libraryGroupNotFoundMessage,
  projectTemplateNotFoundMessage,
  templateIdExistsPrefix,
} from "./messages";

/** The built-in definitions the library panel shows, or those as stored when the state has none. */
function builtinsOf(context: AutomationContext): readonly Template[] {
  return context.state.builtins ?? builtinDefinitions;
}

/** A library group of the project that presets may be put into. */
export function requireWritableLibraryGroup(project: Project, groupId: string): LibraryGroup {
  const group = requireFound(
    project.libraryGroups.find((candidate) => candidate.id === groupId),
    libraryGroupNotFoundMessage,
  );
  requireThat(!isBuiltinFolderPath(group.path ?? group.title), readOnlyGroupMessage);
  return group;
}

/** The checks a new preset passes before it joins the project. */
function checkNewTemplate(context: AutomationContext, template: Template): void {
  const project = context.state.project;
  requireThat(!isBuiltinId(template.id) && !project.templates.some((existing) => existing.id === template.id), templateIdExistsPrefix + template.id);
  requireThat(!isTitleTaken(template.title, [...project.templates, ...builtinsOf(context)]), duplicateTitleMessage);
  if (template.groupId !== undefined) requireWritableLibraryGroup(project, template.groupId);
}

const libraryList = defineOperation("列出内置节点、项目模板和节点库分组", noParameters, (context) => ({
  builtins: builtinsOf(context),
  templates: context.state.project.templates,
  groups: context.state.project.libraryGroups,
}));

const groupSchema = z.strictObject({ id: idSchema.optional(), title: titleSchema });

const libraryGroup = defineOperation("新建节点库分组", groupSchema, (context, parameters) => {
  const project = context.state.project;
  const id = parameters.id ?? newId("library");
  requireThat(!isBuiltinFolderPath(parameters.title), readOnlyGroupMessage);
  requireThat(!project.libraryGroups.some((group) => group.id === id), libraryGroupExistsPrefix + id);
  const group: LibraryGroup = { id, title: parameters.title };
  commitProject(context, { ...project, libraryGroups: [...project.libraryGroups, group] });
  return group;
});

const createSchema = z.strictObject({ id: idSchema.optional(), title: titleSchema, groupId: idSchema.optional() });

const libraryCreate = defineOperation("新建空白的项目模板", createSchema, (context, parameters) => {
  const template: Template = { ...blankDefinition, title: parameters.title, id: parameters.id ?? newId("template") };
  if (parameters.groupId !== undefined) template.groupId = parameters.groupId;
  checkNewTemplate(context, template);
  const project = context.state.project;
  commitProject(context, { ...project, templates: [...project.templates, template] });
  return template;
});

const saveSchema = z.strictObject({ nodeId: idSchema, id: idSchema.optional(), groupId: idSchema.optional() });

const librarySave = defineOperation("把节点保存为项目模板", saveSchema, (context, parameters) => {
  const { location, graph } = currentCanvas(context);
  const node = findTaskNode(graph, parameters.nodeId);
  requireThat(node.data.boundary === undefined, interfaceTemplateMessage);
  const template = templateFromNode(node, parameters.id ?? newId("template"));
  if (parameters.groupId !== undefined) template.groupId = parameters.groupId;
  checkNewTemplate(context, template);
  const linked = updateAtLocation(context.state.project, location, (current) => updateTaskData(current, node.id, { templateId: template.id }));
  commitProject(context, { ...linked, templates: [...linked.templates, template] });
  return template;
});

const moveSchema = z.strictObject({ id: idSchema, groupId: idSchema.nullable() });

const libraryMove = defineOperation("把项目模板移到另一个节点库分组", moveSchema, (context, parameters) => {
  const project = context.state.project;
  const { id, groupId } = parameters;
  requireThat(!isBuiltinId(id), readOnlyGroupMessage);
  requireFound(
    project.templates.find((template) => template.id === id),
    projectTemplateNotFoundMessage,
  );
  if (groupId !== null) requireWritableLibraryGroup(project, groupId);
  const templates = project.templates.map((template) => {
    if (template.id !== id) return template;
    const { groupId: _old, ...rest } = template;
    return groupId === null ? rest : { ...rest, groupId };
  });
  commitProject(context, { ...project, templates });
  return { id, groupId };
});

const libraryRemove = defineOperation("删除项目模板，实例保留为普通节点", z.strictObject({ id: idSchema }), (context, parameters) => {
  const project = context.state.project;
  requireThat(!isBuiltinId(parameters.id), builtinNotRemovableMessage);
  requireFound(
    project.templates.find((template) => template.id === parameters.id),
    projectTemplateNotFoundMessage,
  );
  commitProject(context, removeTemplates(project, [parameters.id]));
  return parameters.id;
});

const viewSchema = z.strictObject({ query: z.string().optional(), folded: z.array(z.string()).optional() });

const libraryView = defineOperation("设置节点库面板的搜索和折叠状态", viewSchema, (context, parameters) => {
  const view = context.state.view;
  const library = { ...view.library };
  if (parameters.query !== undefined) library.query = parameters.query;
  if (parameters.folded !== undefined) library.folded = parameters.folded;
  context.state.view = { ...view, library };
  return library;
});

export const libraryOperations: OperationEntry[] = [
  ["library.list", libraryList],
  ["library.group", libraryGroup],
  ["library.create", libraryCreate],
  ["library.save", librarySave],
  ["library.move", libraryMove],
  ["library.remove", libraryRemove],
  ["library.view", libraryView],
];
