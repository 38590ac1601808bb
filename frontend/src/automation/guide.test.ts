// The automation guide at the repository root (AI-CLI.md) describes every
// operation the editor knows, each with exactly the parameters it accepts.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { z } from "../document/zod";
import { automationOperations, projectlessOperations } from "./registry";

const guide = readFileSync(new URL("../../../AI-CLI.md", import.meta.url), "utf8");

/** Each operation's section of the guide: from its heading to the next heading. */
function operationSections(text: string): Map<string, string[]> {
  const sections = new Map<string, string[]>();
  let current: string[] | undefined;
  for (const line of text.split("\n")) {
    const heading = /^#### `([a-z]+\.[a-z]+)`\s*$/.exec(line);
    if (heading) {
      expect(sections.has(heading[1]), `${heading[1]} is described once`).toBe(false);
      current = [];
      sections.set(heading[1], current);
    } else if (line.startsWith("#")) {
      current = undefined;
    } else {
      current?.push(line);
    }
  }
  return sections;
}

const sections = operationSections(guide);
const names = Object.keys(automationOperations);

describe("the automation guide", () => {
  it("describes every operation of the editor and no other", () => {
    expect(names).toHaveLength(60);
    expect([...sections.keys()].sort()).toEqual([...names].sort());
  });

  it("lists exactly the parameters each operation accepts", () => {
    const differing: Record<string, { documented: string[]; accepted: string[] }> = {};
    for (const name of names) {
      const documented = (sections.get(name) ?? []).flatMap((line) => /^\| `([A-Za-z]+)` \|/.exec(line)?.[1] ?? []).sort();
      const accepted = Object.keys((automationOperations[name].schema as z.ZodObject).shape).sort();
      if (documented.join() !== accepted.join()) differing[name] = { documented, accepted };
    }
    expect(differing).toEqual({});
  });

  it("marks the operations that work without a project", () => {
    const marked = names.filter((name) => (sections.get(name) ?? []).some((line) => /^\*Works without a project[.*]/.test(line)));
    expect(marked.sort()).toEqual([...projectlessOperations].sort());
  });
});
