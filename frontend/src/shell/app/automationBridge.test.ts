import { describe, expect, it } from "vitest";
import { initialAppState, type AppState } from "./appState";
import { isAbsoluteProjectPath, isAutomationBusy } from "./automationBridge";
import type { AppContext } from "./context";
import { createSampleProject } from "../../document";

describe("open plan paths", () => {
  it.each([
    ["/home/user/a.vellicor", true],
    ["C:\\Projects\\a.vellicor", true],
    ["d:/a.vellicor", true],
    ["\\\\server\\share\\a.vellicor", true],
    ["a.vellicor", false],
    ["./a.vellicor", false],
    ["../a.vellicor", false],
    ["~/a.vellicor", false],
    ["C:a.vellicor", false],
  ])("%s is absolute: %s", (path, absolute) => {
    expect(isAbsoluteProjectPath(path)).toBe(absolute);
  });
});

describe("busy editor", () => {
  const base = initialAppState({ project: createSampleProject(), source: "示例项目" } as never, false, "forward");
  const refs = (drag: unknown = null, gesture: unknown = null) => ({ drag: { current: drag }, gesture: { current: gesture } }) as unknown as AppContext["refs"];

  it.each<[string, Partial<AppState>, unknown, unknown, boolean]>([
    ["idle", {}, null, null, false],
    ["the help dialog", { help: true }, null, null, false],
    ["a file flow", { busy: true }, null, null, true],
    ["a file action waiting for confirmation", { pendingFileAction: { kind: "new" } }, null, null, true],
    ["the storage choice", { fileDialog: "open" }, null, null, true],
    ["the preset prompt", { presetPrompt: { conflicts: [], choose: () => {} } }, null, null, true],
    ["a cloud dialog", { cloudDialog: "projects" }, null, null, true],
    ["the account page", { accountPage: "account" }, null, null, true],
    ["the settings dialog", { settings: true }, null, null, true],
    ["a node drag", {}, { transfer: false, group: {} }, null, true],
    ["a pointer gesture", {}, null, { group: {} }, true],
  ])("%s", (_name, change, drag, gesture, busy) => {
    expect(isAutomationBusy({ ...base, ...change }, refs(drag, gesture))).toBe(busy);
  });
});
