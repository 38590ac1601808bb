import { afterEach, describe, expect, it } from "vitest";
import { setLanguage, translateMessage } from "../shell/i18n/language";
import { noInEqualsOutMessage } from "./operations2/messages";
import { appBusyMessage, canvasNotReadyMessage, filePlanSchema, notReadyHandler } from "./protocol";

describe("file plans", () => {
  it.each([
    [{ file: { op: "open", path: "/p.vellicor", document: {} } }, true],
    [{ file: { op: "open", path: "/p.vellicor", document: null, templateConflicts: "local" } }, true],
    [{ file: { op: "open", path: "/p.vellicor" } }, false],
    [{ file: { op: "open", path: "", document: {} } }, false],
    [{ file: { op: "open", path: "/p", document: {}, templateConflicts: "mine" } }, false],
    [{ file: { op: "save" } }, true],
    [{ file: { op: "save", path: "/p" } }, false],
    [{ file: { op: "save" }, extra: 1 }, false],
    [{ file: { op: "save-templates", ids: ["Source", "a_b-1"] } }, true],
    [{ file: { op: "save-templates", ids: [] } }, false],
    [{ file: { op: "save-templates", ids: ["a b"] } }, false],
    [{ file: { op: "delete" } }, false],
    [null, false],
  ])("%j is a file plan: %s", (plan, matches) => {
    expect(filePlanSchema.safeParse(plan).success).toBe(matches);
  });
});

it("the first handler answers that the canvas is not ready", async () => {
  expect(await notReadyHandler({})).toEqual({ ok: false, version: 1, code: "APP_BUSY", message: "画布尚未就绪。" });
});

describe("messages sent to the driving program", () => {
  afterEach(() => setLanguage("zh-CN"));

  it.each([
    [canvasNotReadyMessage, "The canvas is not ready yet."],
    [appBusyMessage, "Finish the current file operation or drag and close the cloud panel."],
    [noInEqualsOutMessage, "This node does not support in=out."],
  ])("%s has its English text", (message, english) => {
    setLanguage("en");
    expect(translateMessage(message)).toBe(english);
    setLanguage("zh-CN");
    expect(translateMessage(message)).toBe(message);
  });
});
