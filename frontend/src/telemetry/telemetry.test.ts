import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => vi.resetModules());

const fresh = () => import("./telemetry");

describe("telemetry facade", () => {
  it("does nothing and throws nothing before a client is installed", async () => {
    const { telemetry } = await fresh();
    expect(() => {
      telemetry.record("app.active");
      telemetry.feature("search");
      telemetry.error("project", "LOCAL_FILE_ERROR");
      telemetry.operation("local.save", "success", 12);
    }).not.toThrow();
  });

  it("forwards every call with its arguments and the default mode", async () => {
    const { telemetry, setTelemetryClient } = await fresh();
    const client = { record: vi.fn(), feature: vi.fn(), error: vi.fn(), operation: vi.fn() };
    setTelemetryClient(client);
    telemetry.record("app.active");
    telemetry.feature("search");
    telemetry.error("project", "LOCAL_FILE_ERROR");
    telemetry.operation("local.save", "success", 12);
    telemetry.operation("cloud.save", "failure", 3, "cloud");
    expect(client.record).toHaveBeenCalledWith("app.active", {});
    expect(client.feature).toHaveBeenCalledWith("search");
    expect(client.error).toHaveBeenCalledWith("project", "LOCAL_FILE_ERROR");
    expect(client.operation.mock.calls).toEqual([
      ["local.save", "success", 12, "local"],
      ["cloud.save", "failure", 3, "cloud"],
    ]);
  });

  it("swallows a client that throws or rejects", async () => {
    const { telemetry, setTelemetryClient } = await fresh();
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    setTelemetryClient({
      record: () => {
        throw new Error("boom");
      },
      feature: () => Promise.reject(new Error("later")),
      error: () => undefined,
      operation: () => undefined,
    });
    expect(() => telemetry.record("x")).not.toThrow();
    expect(() => telemetry.feature("y")).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off("unhandledRejection", unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });
});
