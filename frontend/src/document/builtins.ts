// The built-in definitions as the editor uses them: catalog entries parsed
// once at load, the reserved titles, and their Chinese titles and port names.
import { builtinFiles, type BuiltinNodeFile } from "../Nodes/builtinLibrary";
import { getLanguage } from "../shell/i18n/language";
import { uniquePortNames } from "./ports";
import { parseNodeDefinition } from "./read";
import type { NodeDefinition, Port, Template } from "./types";

/** A definition in the node library catalog; built-ins have the folder name, "/:" and the id as path. */
export interface LibraryEntry {
  path: string;
  definition: Template;
}

export const duplicateTitleMessage = "节点库中已有同名节点，请使用其他名称。";

/** Parses the built-in files; a file that does not parse stops with its path and the reason. */
export function parseBuiltinEntries(files: readonly BuiltinNodeFile[]): LibraryEntry[] {
  return files.map((file) => {
    try {
      return { path: `${file.group}/:${file.definition.id}`, definition: parseNodeDefinition(file.definition) };
    } catch (error) {
      const reason = error instanceof Error ? error.message : String(error);
      throw new Error(`src/Nodes/${file.path} · ${reason}`, { cause: error });
    }
  });
}

export const builtinEntries: readonly LibraryEntry[] = parseBuiltinEntries(builtinFiles);
export const builtinDefinitions: readonly Template[] = builtinEntries.map((entry) => entry.definition);

export const builtinChineseTitles: ReadonlyMap<string, string> = new Map(
  builtinFiles.flatMap((file) => (file.definition.titleZh === undefined ? [] : [[file.definition.id, file.definition.titleZh] as const])),
);

/** A node title's identity in the library: trimmed and lower-cased. */
export function titleKey(title: string): string {
  return title.trim().toLowerCase();
}

export const reservedTitleKeys: ReadonlySet<string> = new Set([
  ...builtinFiles.map((file) => titleKey(file.definition.title)),
  ...[...builtinChineseTitles.values()].map(titleKey),
]);

export const builtinPortNamesZh: ReadonlyMap<string, string> = new Map([
  ["Image", "图片"],
  ["Records", "记录"],
  ["Metadata", "元数据"],
  ["Count", "条数"],
  ["Settings", "配置"],
  ["Limit", "上限"],
  ["Condition", "条件"],
  ["Result", "结果"],
  ["Value A", "数值 A"],
  ["Value B", "数值 B"],
  ["Note", "说明"],
  ["Value", "值"],
]);

/** True when the title is a built-in's (in either language) or one of the given definitions' titles. */
export function isTitleTaken(title: string, definitions: readonly Pick<NodeDefinition, "title">[] = []): boolean {
  const key = titleKey(title);
  return reservedTitleKeys.has(key) || definitions.some((definition) => titleKey(definition.title) === key);
}

function localizePorts(ports: Port[]): Port[] {
  return uniquePortNames(
    ports.map((port) => {
      const name = builtinPortNamesZh.get(port.name);
      return name === undefined ? port : { ...port, name };
    }),
  );
}

/**
 * A built-in definition as the current language shows it: in Chinese its
 * title and port names are the Chinese ones; otherwise, and for built-ins
 * without a Chinese title, the very same definition.
 */
export function localizeBuiltin<T extends NodeDefinition & { id?: string }>(definition: T): T {
  const title = definition.id === undefined ? undefined : builtinChineseTitles.get(definition.id);
  if (getLanguage() === "en" || title === undefined) return definition;
  const localized: T = { ...definition, title, inputs: localizePorts(definition.inputs), outputs: localizePorts(definition.outputs) };
  if (definition.originalPorts !== undefined) {
    localized.originalPorts = { inputs: localizePorts(definition.originalPorts.inputs), outputs: localizePorts(definition.originalPorts.outputs) };
  }
  return localized;
}
