// Running one action batch against a copy of the editor state: every action
// applies or none does, and the reply tells which action failed and why.
import { loadProject } from "../document";
import { telemetry } from "../telemetry/telemetry";
import { newContext, defaultViewSize, type ViewSize } from "./context";
import {
  AutomationError,
  AutomationValidationError,
  actionBatchSchema,
  automationVersion,
  describeIssues,
  invalidFormatMessage,
  noProjectMessage,
  successReply,
  thrownMessage,
  unknownOperationPrefix,
  type AutomationErrorCode,
  type AutomationFailure,
  type AutomationIssue,
  type AutomationReply,
  type AutomationResult,
} from "./protocol";
import { automationOperations, projectlessOperations } from "./registry";
import type { AutomationState } from "./state";

export interface AutomationBatchOutcome {
  state: AutomationState;
  replaced: boolean;
  reply: AutomationReply;
}

/** Runs the plan as an action batch. Synchronous; never throws. */
export function runAutomationBatch(state: AutomationState, plan: unknown, viewSize: ViewSize = defaultViewSize): AutomationBatchOutcome {
  const context = newContext(state, viewSize);
  telemetry.feature("automation");
  let index: number | undefined;
  let op: string | undefined;
  try {
    const checked = actionBatchSchema.safeParse(plan);
    if (!checked.success) {
      return failed(state, { ok: false, version: automationVersion, code: "INVALID_BATCH", message: invalidFormatMessage, issues: describeIssues(checked.error) });
    }
    // The parameters are taken from the actions as sent, own keys only and
    // copied as data: the schema's copy of an action, like any copy made by
    // assignment, leaves out a key named "__proto__" (assigning it sets the
    // copy's prototype instead), which would then escape the parameter check.
    const sent = (plan as { actions: object[] }).actions;
    const results: AutomationResult[] = [];
    for (const [position, action] of checked.data.actions.entries()) {
      index = position;
      op = action.op;
      if (!Object.hasOwn(automationOperations, action.op)) throw new AutomationError("UNKNOWN_OPERATION", unknownOperationPrefix + action.op);
      if (context.state.hasProject === false && !projectlessOperations.has(action.op)) throw new AutomationError("NO_PROJECT", noProjectMessage);
      if (action.op.startsWith("library.")) telemetry.feature(action.op === "library.create" ? "library.create" : "library.edit");
      const parameters = Object.fromEntries(Object.entries(sent[position]).filter(([key]) => key !== "op"));
      const value = automationOperations[action.op].execute(context, parameters);
      results.push({ op: action.op, value });
    }
    if (context.changed || context.replaced) loadProject(context.state.project, { requireEmbeddedTemplates: false });
    return { state: context.state, replaced: context.replaced, reply: successReply(context.changed || context.replaced, results) };
  } catch (error) {
    let code: AutomationErrorCode = "INVALID_PROJECT";
    let message = thrownMessage(error);
    let issues: AutomationIssue[] | undefined;
    if (error instanceof AutomationError) code = error.code;
    else if (error instanceof AutomationValidationError) {
      code = index === undefined ? "INVALID_BATCH" : "INVALID_PARAMETERS";
      message = invalidFormatMessage;
      issues = error.issues;
    }
    const reply = { ok: false, version: automationVersion } as AutomationFailure;
    if (index !== undefined) Object.assign(reply, { index, op });
    Object.assign(reply, { code, message });
    if (issues) reply.issues = issues;
    return failed(state, reply);
  }
}

function failed(state: AutomationState, reply: AutomationFailure): AutomationBatchOutcome {
  return { state, replaced: false, reply };
}
