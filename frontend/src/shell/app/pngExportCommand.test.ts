import { describe, expect, it } from "vitest";
import { pngExportName } from "./pngExportCommand";

describe("pngExportName", () => {
  it.each([
    ["Plan", "Main canvas", "Plan - Main canvas"],
    ["", "Main canvas", "Main canvas"],
    ["Plan", "", "Plan"],
    ["Plan", undefined, "Plan"],
    ["", undefined, ""],
  ])("%j and %j give %j", (project, canvas, name) => {
    expect(pngExportName(project, canvas)).toBe(name);
  });
});
