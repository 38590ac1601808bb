import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { builtinFiles } from "../Nodes/builtinLibrary";
import { port, project, task } from "./fixtures/build";
import { SchemaError } from "./issues";
import { loadProject, parseProjectText } from "./read";
import type { Project } from "./types";
import { newProject, serializeNodeFile, serializeProject } from "./write";

afterEach(() => setLanguage("zh-CN"));

const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url), "utf8");

describe("serializeProject", () => {
  it("writes the golden project byte for byte, and again after reading it back", () => {
    const expected = fixture("golden-expected.vellicor");
    const written = serializeProject(parseProjectText(fixture("golden-input.vellicor")), true);
    expect(written).toBe(expected);
    expect(serializeProject(parseProjectText(written), true)).toBe(expected);
    expect(written.endsWith("}")).toBe(true);
  });

  it("writes the draft compactly: no white space outside strings", () => {
    const loaded = parseProjectText(fixture("golden-input.vellicor"));
    const compact = serializeProject(loaded);
    const outsideStrings = compact.replace(/"(?:[^"\\]|\\.)*"/g, "");
    expect(outsideStrings).not.toMatch(/\s/);
    expect(compact).toBe(JSON.stringify(JSON.parse(fixture("golden-expected.vellicor"))));
  });

  it("drops the editor's transient keys and keeps characters as themselves", () => {
    const loaded = loadProject(project({ name: "名字 \u2028 é 😀 \"q\"", nodes: [task("a")] }));
    const selected: Project = { ...loaded, nodes: loaded.nodes.map((node) => ({ ...node, selected: true })) };
    const text = serializeProject(selected);
    expect(text).not.toContain("selected");
    expect(text).toContain('"name":"名字 \u2028 é 😀 \\"q\\""');
  });

  it("fails rather than write a project that breaks the schema", () => {
    const loaded = loadProject(project({ nodes: [task("a")] }));
    const broken = { ...loaded, nodes: [{ ...loaded.nodes[0], id: "not an id" }] } as Project;
    expect(() => serializeProject(broken)).toThrow(SchemaError);
  });
});

describe("serializeNodeFile", () => {
  it("writes the definition keys, then id, without groupId or titleZh, with one final line feed", () => {
    const text = serializeNodeFile({ ...builtinFiles[2].definition, groupId: "library-1" });
    expect(text.endsWith("}\n")).toBe(true);
    expect(text.endsWith("\n\n")).toBe(false);
    const written = JSON.parse(text);
    expect(Object.keys(written)).toEqual(["format", "version", "title", "kind", "color", "opacity", "glyph", "inputs", "outputs", "id"]);
    expect(text).not.toContain("titleZh");
    expect(text).toBe(JSON.stringify(written, null, 2) + "\n");
  });

  it("refuses an invalid node file with its message", () => {
    expect(() => serializeNodeFile({ id: "x", title: "X", glyph: "box", color: "#123456", inputs: [port("p")], outputs: [port("p")] })).toThrow(
      "节点或模板中存在重复的端口标识。",
    );
  });
});

describe("newProject", () => {
  it.each([
    ["en", "Untitled project"],
    ["zh-CN", "未命名项目"],
  ] as const)("is named in the current language (%s)", (language, name) => {
    setLanguage(language);
    const templates = [{ ...(task("t").data as object), id: "t" }] as Project["templates"];
    const created = newProject(templates);
    expect(created).toEqual({ nodes: [], edges: [], format: "vellicor", version: 1, name, templates, libraryGroups: [], customColors: [], canvases: [] });
    expect(created.templates).toBe(templates);
    expect(JSON.parse(serializeProject(created))).toEqual({ ...created, templates: [{ format: "vellicor-node", version: 1, title: "t", kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [], outputs: [], id: "t" }] });
  });
});
