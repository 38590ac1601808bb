import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it, vi } from "vitest";

const source = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const folders = ["document", "Nodes", "media", "telemetry", "shell/i18n", "library", "automation"];

function modules(): string[] {
  const found: string[] = [];
  const walk = (folder: string) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) found.push(path);
    }
  };
  for (const folder of folders) walk(join(source, folder));
  return found;
}

/** Module specifiers that are loaded at run time (type-only imports are erased). */
function runtimeImports(path: string): string[] {
  const text = readFileSync(path, "utf8");
  const specifiers: string[] = [];
  for (const match of text.matchAll(/^(?:import|export)\s+(type\s+)?(?:[^"';]*?\s+from\s+)?["']([^"']+)["']/gm)) {
    if (!match[1]) specifiers.push(match[2]);
  }
  return specifiers;
}

function resolveModule(from: string, specifier: string): string | undefined {
  if (!specifier.startsWith(".")) return undefined;
  const base = resolve(dirname(from), specifier);
  for (const candidate of [base, base + ".ts", base + ".tsx", join(base, "index.ts")]) {
    try {
      readFileSync(candidate);
      return candidate;
    } catch {
      // try the next form
    }
  }
  return undefined;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe("module structure", () => {
  it("has no import cycles, so no module is used before it has initialised", () => {
    const graph = new Map(modules().map((path) => [path, runtimeImports(path).map((specifier) => resolveModule(path, specifier)).filter((target): target is string => !!target)]));
    const state = new Map<string, "open" | "done">();
    const cycles: string[] = [];
    const visit = (path: string, trail: string[]) => {
      if (state.get(path) === "done") return;
      if (state.get(path) === "open") {
        cycles.push([...trail.slice(trail.indexOf(path)), path].map((entry) => relative(source, entry)).join(" -> "));
        return;
      }
      state.set(path, "open");
      for (const target of graph.get(path) ?? []) visit(target, [...trail, path]);
      state.set(path, "done");
    };
    for (const path of graph.keys()) visit(path, []);
    expect(cycles).toEqual([]);
    expect(graph.size).toBeGreaterThan(20);
  });

  it("takes zod only from the module that switches it to its interpreter", () => {
    const direct = modules().filter((path) => runtimeImports(path).some((specifier) => specifier === "zod" || specifier.startsWith("zod/")));
    expect(direct.map((path) => relative(source, path))).toEqual(["document/zod.ts"]);
  });

  it("never compiles code at run time while schemas are built or documents parsed", async () => {
    const compiled = vi.fn();
    const RealFunction = Function;
    const guarded = new Proxy(RealFunction, {
      construct(target, args) {
        compiled(args);
        return Reflect.construct(target, args);
      },
      apply(target, self, args) {
        compiled(args);
        return Reflect.apply(target, self, args);
      },
    });
    vi.stubGlobal("Function", guarded);
    const { z } = await import("./zod");
    const { projectSchema } = await import("./schema");
    const { parseProjectText } = await import("./read");
    const { serializeProject } = await import("./write");
    const { createSampleProject } = await import("./sampleProject");
    const golden = readFileSync(new URL("./fixtures/golden-input.vellicor", import.meta.url), "utf8");
    serializeProject(parseProjectText(golden), true);
    expect(projectSchema.safeParse({ format: "vellicor", version: 1, name: "x", nodes: [], edges: [], templates: [] }).success).toBe(true);
    expect(projectSchema.safeParse({ format: "vellicor", version: 1, nodes: [{ type: "task" }], edges: [] }).success).toBe(false);
    serializeProject(createSampleProject());
    expect(z.config().jitless).toBe(true);
    expect(compiled).not.toHaveBeenCalled();
  });
});
