// Stand-in for the automation bridge until it is built: the slot the root
// component fills with its request handler on every render, whose default
// answer says the canvas is not ready, and the start call on the desktop.
import { invokeCommand, isDesktop } from "../../../host/bridge";

export interface AutomationFailure {
  ok: false;
  code: string;
  message: string;
}

export type AutomationHandler = (request: unknown) => Promise<unknown>;

export const canvasNotReadyMessage = "画布尚未就绪。";

export const notReadyHandler: AutomationHandler = async () =>
  ({ ok: false, code: "APP_BUSY", message: canvasNotReadyMessage }) satisfies AutomationFailure;

/**
 * Tells the desktop host that the page is up (it writes the ready marker when
 * automation was asked for) and reports whether automation is on. The polling
 * that a true answer starts joins when automation is built.
 */
export async function announceAutomationReady(): Promise<boolean> {
  if (!isDesktop) return false;
  try {
    return (await invokeCommand<boolean>("automation_ready")) === true;
  } catch (error) {
    console.warn("Vellicor automation:", error);
    return false;
  }
}
