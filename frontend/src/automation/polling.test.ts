import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { automationPollInterval, startAutomationPolling, type AutomationInvoke } from "./polling";
import type { AutomationReply } from "./protocol";

const ok: AutomationReply = { ok: true, version: 1, changed: false, results: [] };

/** A host whose commands are recorded; `next` answers the queued requests, then null. */
function fakeHost(requests: { id: string; plan: unknown }[], { ready = true as unknown, failNext = false, failFinish = false } = {}) {
  const calls: { command: string; args?: Record<string, unknown> }[] = [];
  const invoke = (async (command: string, args?: Record<string, unknown>) => {
    calls.push({ command, args });
    if (command === "automation_ready") return typeof ready === "function" ? ready() : ready;
    if (command === "automation_next") {
      if (failNext) throw "listing failed";
      return requests.shift() ?? null;
    }
    if (command === "automation_finish" && failFinish) throw "cannot store";
    return null;
  }) as AutomationInvoke;
  return { calls, invoke };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("automation polling", () => {
  it("announces the page, answers a request, stores the reply and polls again 180 ms after the poll ended", async () => {
    const host = fakeHost([{ id: "r1", plan: { actions: [] } }]);
    const handle = vi.fn(async () => ok);
    const stop = startAutomationPolling(handle, host.invoke);
    await vi.advanceTimersByTimeAsync(0);
    expect(host.calls.map((call) => call.command)).toEqual(["automation_ready", "automation_next", "automation_finish"]);
    expect(handle).toHaveBeenCalledWith({ actions: [] });
    expect(host.calls[2].args).toEqual({ requestId: "r1", result: ok });
    await vi.advanceTimersByTimeAsync(automationPollInterval - 1);
    expect(host.calls).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.calls.map((call) => call.command).slice(3)).toEqual(["automation_next"]);
    stop();
    await vi.advanceTimersByTimeAsync(automationPollInterval * 5);
    expect(host.calls).toHaveLength(4);
  });

  it.each([
    ["an error", new Error("boom"), "boom"],
    ["a plain value", "bad", "bad"],
  ])("a handler that throws %s still gets an APP_ERROR reply stored", async (_name, thrown, message) => {
    const host = fakeHost([{ id: "r2", plan: null }]);
    const stop = startAutomationPolling(async () => Promise.reject(thrown), host.invoke);
    await vi.advanceTimersByTimeAsync(0);
    stop();
    expect(host.calls[2]).toEqual({ command: "automation_finish", args: { requestId: "r2", result: { ok: false, version: 1, code: "APP_ERROR", message } } });
  });

  it.each([
    ["automation is off", { ready: false }],
    ["the marker cannot be written", { ready: () => Promise.reject("disk full") }],
  ])("nothing more happens when %s", async (_name, options) => {
    const host = fakeHost([], options);
    startAutomationPolling(async () => ok, host.invoke);
    await vi.advanceTimersByTimeAsync(automationPollInterval * 3);
    expect(host.calls.map((call) => call.command)).toEqual(["automation_ready"]);
  });

  it.each([
    ["the listing", { failNext: true }],
    ["storing the reply", { failFinish: true }],
  ])("a failure of %s is a warning and the loop goes on", async (_name, options) => {
    const host = fakeHost([{ id: "r3", plan: {} }, { id: "r4", plan: {} }], options);
    const stop = startAutomationPolling(async () => ok, host.invoke);
    await vi.advanceTimersByTimeAsync(automationPollInterval + 1);
    expect(console.warn).toHaveBeenCalledWith("Vellicor automation:", expect.anything());
    expect(host.calls.filter((call) => call.command === "automation_next")).toHaveLength(2);
    stop();
  });

  it("a stop while the handler works lets that poll finish and schedules none", async () => {
    const host = fakeHost([{ id: "r5", plan: {} }]);
    let release: (reply: AutomationReply) => void = () => {};
    const stop = startAutomationPolling(() => new Promise((resolve) => (release = resolve)), host.invoke);
    await vi.advanceTimersByTimeAsync(0);
    stop();
    release(ok);
    await vi.advanceTimersByTimeAsync(automationPollInterval * 3);
    expect(host.calls.map((call) => call.command)).toEqual(["automation_ready", "automation_next", "automation_finish"]);
  });
});
