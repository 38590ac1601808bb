// The page's only way to the desktop host: named commands over the web view's
// IPC channel. The host places `hostBridge` on the page before any script runs.

export interface HostBridge {
  /** Sends one command; resolves with its JSON reply or bytes, rejects with the host's text. */
  invoke(command: string, args: unknown): Promise<unknown>;
  /** The label of the window that shows this page. */
  readonly windowLabel: string;
}

declare global {
  interface Window {
    __VELLICOR_HOST__?: HostBridge;
    __VELLICOR_DESKTOP__?: boolean;
  }
}

export function hostBridge(): HostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__VELLICOR_HOST__;
}

/** True when the page runs inside the desktop host's web view. */
export function isDesktopShell(): boolean {
  return typeof window !== "undefined" && window.__VELLICOR_DESKTOP__ === true && !!window.__VELLICOR_HOST__;
}

/** Read once at start: whether the page runs on the desktop. */
export const isDesktop: boolean = isDesktopShell();

export type CommandArgs = Record<string, unknown> | ArrayBuffer | ArrayBufferView;

/**
 * Invokes a host command. JSON replies resolve parsed; binary replies resolve
 * as an ArrayBuffer. Failures reject with the host's message string unchanged.
 */
export function invokeCommand<T = unknown>(command: string, args: CommandArgs = {}): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) return Promise.reject("Command " + command + " not found");
  return bridge.invoke(command, args) as Promise<T>;
}
