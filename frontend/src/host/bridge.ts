// The page's only way to the desktop host: named commands over the web view's
// IPC channel. The host places `hostBridge` on the page before any script runs.

export interface HostBridge {
  /** Sends one command; resolves with its JSON reply or bytes, rejects with the host's text. */
  invoke(command: string, args: unknown): Promise<unknown>;
  /** Starts a command whose body of bytes is sent in parts as they are made. */
  begin?(command: string): CommandInParts;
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

/**
 * A command whose body is sent in parts: each part crosses to the host as
 * soon as it is sent, while the page goes on making the next; the command
 * runs only with `finish`, on all the parts and the last piece joined in
 * order, and answers as `invokeCommand` does. Until then nothing of it
 * reaches the command, and `drop` gives the body up.
 */
export interface CommandInParts {
  send(part: Uint8Array): void;
  finish(last: Uint8Array): Promise<unknown>;
  drop(): void;
}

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

/**
 * Starts a command whose body is sent in parts (see `CommandInParts`). A
 * bridge that cannot take parts gets the whole body in one command at
 * `finish`.
 */
export function beginCommand(command: string): CommandInParts {
  const bridge = hostBridge();
  if (bridge?.begin) return bridge.begin(command);
  const parts: Uint8Array[] = [];
  return {
    send: (part) => void parts.push(part),
    finish: (last) => {
      parts.push(last);
      const body = new Uint8Array(parts.reduce((sum, part) => sum + part.byteLength, 0));
      parts.reduce((at, part) => (body.set(part, at), at + part.byteLength), 0);
      parts.length = 0;
      return invokeCommand(command, body);
    },
    drop: () => void (parts.length = 0),
  };
}
