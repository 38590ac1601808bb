// The page-wide telemetry facade. Every part of the front end reports through
// it; it forwards to the client that telemetry start-up installs and never
// lets telemetry disturb its caller: before a client exists every call is
// dropped, and whatever a client throws or rejects with is swallowed.

export type TelemetryAttributes = Record<string, unknown>;
export type OperationMode = "local" | "cloud";

export interface TelemetryClient {
  record(name: string, attributes: TelemetryAttributes): unknown;
  feature(name: string): unknown;
  error(module: string, code: string): unknown;
  operation(name: string, outcome: string, durationMs: number, mode: OperationMode): unknown;
}

let client: TelemetryClient | undefined;

/** Installs the client that the facade forwards to (done once by telemetry start-up). */
export function setTelemetryClient(next: TelemetryClient): void {
  client = next;
}

/** Runs the function, ignoring what it throws and any rejection of what it returns. */
export function quietly(run: () => unknown): void {
  try {
    const result = run();
    if (result !== null && typeof result === "object" && typeof (result as PromiseLike<unknown>).then === "function") {
      (result as PromiseLike<unknown>).then(undefined, () => undefined);
    }
  } catch {
    // Telemetry never reaches the caller.
  }
}

export const telemetry = {
  record(name: string, attributes: TelemetryAttributes = {}): void {
    quietly(() => client?.record(name, attributes));
  },
  feature(name: string): void {
    quietly(() => client?.feature(name));
  },
  error(module: string, code: string): void {
    quietly(() => client?.error(module, code));
  },
  operation(name: string, outcome: string, durationMs: number, mode: OperationMode = "local"): void {
    quietly(() => client?.operation(name, outcome, durationMs, mode));
  },
};
