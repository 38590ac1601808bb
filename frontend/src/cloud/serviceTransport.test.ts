import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { accountServiceBase, sendServiceRequest, telemetryServiceBase } from "./serviceTransport";

type Invoke = (command: string, args: unknown) => Promise<unknown>;

function onDesktop(invoke: Invoke) {
  const spy = vi.fn(invoke);
  vi.stubGlobal("window", { __VELLICOR_DESKTOP__: true, __VELLICOR_HOST__: { invoke: spy, windowLabel: "main" } });
  return spy;
}

function inBrowser(reply: () => Response) {
  vi.stubGlobal("window", {});
  const spy = vi.fn(async (_url: string, _init: RequestInit) => reply());
  vi.stubGlobal("fetch", spy);
  return spy;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("service origins", () => {
  it("are the shared configuration's: https origins without a trailing slash, on two hosts", () => {
    const shared = JSON.parse(readFileSync(new URL("../../../config/service_origins.json", import.meta.url), "utf8"));
    expect([accountServiceBase, telemetryServiceBase]).toEqual([shared.accountServiceBase, shared.telemetryServiceBase]);
    for (const origin of [accountServiceBase, telemetryServiceBase]) expect(new URL(origin).origin).toBe(origin);
    expect(new URL(accountServiceBase).host).not.toBe(new URL(telemetryServiceBase).host);
  });
});

describe("route check", () => {
  const badRoutes = ["/api", "/x/api/", "api/x", "/api/x?u=https://e", "/api/a\\b", "/api/a\rb", "/api/a\nb", ""];
  it.each(badRoutes)("refuses %j before the host or the network is asked", async (path) => {
    const invoke = onDesktop(async () => ({ status: 200, body: "", retryAfter: null }));
    await expect(sendServiceRequest("login", path, "GET")).rejects.toThrow(new Error("INVALID_ROUTE"));
    expect(invoke).not.toHaveBeenCalled();
    const fetch = inBrowser(() => new Response(""));
    await expect(sendServiceRequest("telemetry", path, "POST", "{}")).rejects.toThrow(new Error("INVALID_ROUTE"));
    expect(fetch).not.toHaveBeenCalled();
  });
});

describe("on the desktop", () => {
  const cases: [string, Parameters<typeof sendServiceRequest>, Record<string, string>][] = [
    ["no body or token", ["login", "/api/projects", "GET"], { service: "login", path: "/api/projects", method: "GET" }],
    [
      "body and token",
      ["login", "/api/login", "POST", '{"a":1}', "t"],
      { service: "login", path: "/api/login", method: "POST", body: '{"a":1}', token: "t" },
    ],
    ["an empty body is still a body", ["telemetry", "/api/", "PUT", ""], { service: "telemetry", path: "/api/", method: "PUT", body: "" }],
    ["service and method go to the host unchecked", ["Login", "/api/x", "PATCH"], { service: "Login", path: "/api/x", method: "PATCH" }],
  ];
  it.each(cases)("invokes service_request with %s", async (_name, call, args) => {
    const reply = { body: "{}", retryAfter: null, status: 200 };
    const invoke = onDesktop(async () => reply);
    await expect(sendServiceRequest(...call)).resolves.toEqual(reply);
    expect(invoke.mock.calls).toEqual([["service_request", args]]);
  });

  it("passes the host's code on as a plain string and ignores an aborted signal", async () => {
    onDesktop(async () => Promise.reject("SERVER_UNREACHABLE"));
    await expect(sendServiceRequest("login", "/api/x", "GET")).rejects.toBe("SERVER_UNREACHABLE");
    const controller = new AbortController();
    controller.abort();
    const invoke = onDesktop(async () => ({ body: "", retryAfter: "5", status: 503 }));
    await expect(sendServiceRequest("telemetry", "/api/events", "POST", "{}", undefined, controller.signal)).resolves.toEqual({
      body: "",
      retryAfter: "5",
      status: 503,
    });
    expect(invoke.mock.calls[0][1]).toEqual({ service: "telemetry", path: "/api/events", method: "POST", body: "{}" });
  });
});

describe("in browser mode", () => {
  const cases: [string, Parameters<typeof sendServiceRequest>, string, Record<string, string>, string | undefined, number][] = [
    ["login with body and token", ["login", "/api/login", "POST", '{"u":1}', "t"], accountServiceBase + "/api/login",
      { Accept: "application/json", "Content-Type": "application/json", Authorization: "Bearer t" }, '{"u":1}', 45_000],
    ["an empty body and an empty token", ["login", "/api/x", "PUT", "", ""], accountServiceBase + "/api/x",
      { Accept: "application/json" }, undefined, 45_000],
    ["telemetry", ["telemetry", "/api/events", "POST", "{}"], telemetryServiceBase + "/api/events",
      { Accept: "application/json", "Content-Type": "application/json" }, "{}", 5_000],
    ["any other service goes to telemetry", ["other", "/api/x", "get"], telemetryServiceBase + "/api/x",
      { Accept: "application/json" }, undefined, 5_000],
  ];
  it.each(cases)("fetches for %s", async (_name, call, url, headers, body, timeout) => {
    const timeoutSpy = vi.spyOn(AbortSignal, "timeout");
    const fetch = inBrowser(() => new Response("ok", { status: 200 }));
    await expect(sendServiceRequest(...call)).resolves.toEqual({ status: 200, body: "ok" });
    expect(fetch).toHaveBeenCalledTimes(1);
    const [calledUrl, init] = fetch.mock.calls[0];
    expect(calledUrl).toBe(url);
    expect(init).toMatchObject({ method: call[2], headers, credentials: "omit", redirect: "error", cache: "no-store" });
    expect(init.headers).toEqual(headers);
    expect(init.body).toBe(body);
    expect(timeoutSpy.mock.calls).toEqual([[timeout]]);
    expect(init.signal).toBe(timeoutSpy.mock.results[0].value);
  });

  it("uses the caller's signal instead of a time-out", async () => {
    const timeoutSpy = vi.spyOn(AbortSignal, "timeout");
    const fetch = inBrowser(() => new Response(""));
    const controller = new AbortController();
    await sendServiceRequest("telemetry", "/api/events", "POST", "{}", undefined, controller.signal);
    expect(fetch.mock.calls[0][1].signal).toBe(controller.signal);
    expect(timeoutSpy).not.toHaveBeenCalled();
  });

  it("answers every status, and Retry-After only when the reply has one", async () => {
    inBrowser(() => new Response("busy", { status: 503, headers: { "Retry-After": "120" } }));
    await expect(sendServiceRequest("login", "/api/x", "GET")).resolves.toEqual({ status: 503, body: "busy", retryAfter: "120" });
    inBrowser(() => new Response(null, { status: 404 }));
    const reply = await sendServiceRequest("login", "/api/x", "GET");
    expect(reply).toEqual({ status: 404, body: "" });
    expect("retryAfter" in reply).toBe(false);
  });

  it("passes fetch's rejection on unchanged", async () => {
    const failure = new TypeError("Failed to fetch");
    vi.stubGlobal("window", {});
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(failure)));
    await expect(sendServiceRequest("login", "/api/x", "GET")).rejects.toBe(failure);
  });
});
