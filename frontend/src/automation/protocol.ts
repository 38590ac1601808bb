// The automation exchange's plans and replies: the two plan shapes, the error
// codes with the executor's own messages, the error type the operations
// throw, and the replies built from them.
import { z } from "../document/zod";

export const automationVersion = 1;

const requestTextSchema = z.string().min(1);

/** A project document: any JSON value, but the key must be there (a bare `unknown` would let it be missing). */
export const documentSchema = z.custom<unknown>((value) => value !== undefined, { error: "Invalid input: expected a document" });

/** A plan that `App` carries out with its own file flows. Every object is strict. */
export const filePlanSchema = z.strictObject({
  file: z.discriminatedUnion("op", [
    z.strictObject({
      op: z.literal("open"),
      path: requestTextSchema,
      document: documentSchema,
      templateConflicts: z.enum(["project", "local"]).optional(),
    }),
    z.strictObject({ op: z.literal("save") }),
    z.strictObject({
      op: z.literal("save-templates"),
      ids: z.array(z.string().regex(/^[a-z0-9_-]+$/i)).min(1),
    }),
  ]),
});

export type FilePlan = z.infer<typeof filePlanSchema>;

/** An action: its `op` and any further keys, which are that operation's parameters. */
export const actionSchema = z.looseObject({ op: requestTextSchema });

/** A list of operations that the executor runs against a copy of the editor state. */
export const actionBatchSchema = z.strictObject({
  version: z.literal(automationVersion).optional(),
  actions: z.array(actionSchema).min(1),
});

export type AutomationAction = z.infer<typeof actionSchema>;
export type ActionBatch = z.infer<typeof actionBatchSchema>;

export type AutomationErrorCode =
  | "UNKNOWN_OPERATION"
  | "NO_PROJECT"
  | "NOT_FOUND"
  | "CONFLICT"
  | "NO_CANVAS"
  | "EMPTY_SELECTION"
  | "EMPTY_CLIPBOARD"
  | "TEMPLATE_CONFLICT"
  | "INVALID_BATCH"
  | "INVALID_PARAMETERS"
  | "INVALID_PROJECT"
  | "APP_BUSY"
  | "FILE_ERROR"
  | "APP_ERROR";

export const invalidFormatMessage = "参数格式无效。";
export const unknownOperationPrefix = "未知操作 ";
export const noProjectMessage = "没有打开的项目。请先新建或打开项目。";
export const noCanvasMessage = "没有当前画布。请先执行 canvas.open。";
export const missingCanvasMessage = "当前画布不存在。";
export const objectNotFoundPrefix = "找不到对象 ";
export const notATaskNodePrefix = "对象不是节点 ";
export const notAGroupPrefix = "对象不是分组 ";
export const wireNotFoundPrefix = "找不到连线 ";
export const appBusyMessage = "请等待当前文件操作或拖动结束，并关闭云端面板。";
export const canvasNotReadyMessage = "画布尚未就绪。";

/** A failure of an operation with the error code the reply carries. */
export class AutomationError extends Error {
  readonly code: AutomationErrorCode;

  constructor(code: AutomationErrorCode, message: string) {
    super(message);
    this.name = "AutomationError";
    this.code = code;
  }
}

export interface AutomationIssue {
  path: string;
  message: string;
}

/** A value that broke a plan's or an operation's parameter schema. */
export class AutomationValidationError extends Error {
  readonly issues: AutomationIssue[];

  constructor(error: z.ZodError) {
    super(invalidFormatMessage);
    this.name = "AutomationValidationError";
    this.issues = describeIssues(error);
  }
}

/** Each issue with the keys and positions of the offending value joined by "." ("" for the whole value). */
export function describeIssues(error: z.ZodError): AutomationIssue[] {
  return error.issues.map((issue) => ({ path: issue.path.map(String).join("."), message: issue.message }));
}

export interface AutomationResult {
  op: string;
  value: unknown;
}

export interface AutomationSuccess {
  ok: true;
  version: typeof automationVersion;
  changed: boolean;
  results: AutomationResult[];
}

export interface AutomationFailure {
  ok: false;
  version: typeof automationVersion;
  index?: number;
  op?: string;
  code: AutomationErrorCode;
  message: string;
  issues?: AutomationIssue[];
}

export type AutomationReply = AutomationSuccess | AutomationFailure;

/** A failure outside a batch: busy, a file plan, a handler that threw. */
export function failureReply(code: AutomationErrorCode, message: string): AutomationFailure {
  return { ok: false, version: automationVersion, code, message };
}

export function successReply(changed: boolean, results: AutomationResult[]): AutomationSuccess {
  return { ok: true, version: automationVersion, changed, results };
}

/** The message of a thrown value: an error's message, else the value as text. */
export function thrownMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** A request handler; the first one answers that the editor is not ready yet. */
export type AutomationHandler = (plan: unknown) => Promise<AutomationReply>;

export const notReadyHandler: AutomationHandler = async () => failureReply("APP_BUSY", canvasNotReadyMessage);
