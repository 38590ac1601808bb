import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { newProject, type Project, type TaskNode } from "../document";
import { setLanguage } from "../shell/i18n";
import { setTelemetryClient, type TelemetryClient } from "../telemetry/telemetry";
import {
  createUser,
  createUsersBatch,
  deleteCloudProject,
  deleteSession,
  fetchCloudProject,
  fetchIpAllowlist,
  fetchLoginHistory,
  fetchSession,
  fetchUserDirectory,
  listCloudProjects,
  loginHistoryRoute,
  readCloudLibrary,
  saveCloudProject,
  signIn,
  updateUser,
  writeCloudLibrary,
} from "./accountClient";
import { CloudError } from "./cloudError";
import { countProjectScale, reportProjectScale } from "./projectScale";
import { parseProjectQuota, parseStorageQuota } from "./quotas";
import { cloudUserSchema, uuidPattern, type CloudSession } from "./schemas";
import { accountServiceBase, sendServiceRequest, type ServiceResponse } from "./serviceTransport";

vi.mock("./serviceTransport", () => ({
  accountServiceBase: "https://accounts.test",
  sendServiceRequest: vi.fn(),
}));

const send = vi.mocked(sendServiceRequest);
const token = "ab".repeat(32);
const userId = "3f2b8c1e-9d4a-4b6e-8f00-1234567890ab";
const user = { id: userId, username: "a", role: "user" as const };
const session: CloudSession = {
  server: "https://accounts.test",
  user: cloudUserSchema.parse(user),
  token,
};
const summary = { id: "8e2c1d54-0f3b-4a8e-9c77-5b1f2e3d4c5a", name: "P", revision: 3, updatedAt: 1_700_000_000 };
const telemetryCalls: unknown[][] = [];
const client: TelemetryClient = {
  record: (...args) => telemetryCalls.push(["record", ...args]),
  feature: (...args) => telemetryCalls.push(["feature", ...args]),
  error: (...args) => telemetryCalls.push(["error", ...args]),
  operation: (...args) => telemetryCalls.push(["operation", ...args]),
};

function reply(status: number, body: unknown = ""): ServiceResponse {
  return { status, body: typeof body === "string" ? body : JSON.stringify(body), retryAfter: null };
}
const answer = (response: ServiceResponse) => send.mockResolvedValue(response);
const sentBody = () => send.mock.calls.at(-1)?.[3];
const sentPath = () => send.mock.calls.at(-1)?.[1];
const operations = () => telemetryCalls.filter(([kind]) => kind === "operation").map(([, name, outcome, , mode]) => [name, outcome, mode]);
const errors = () => telemetryCalls.filter(([kind]) => kind === "error").map(([, module, code]) => [module, code]);

async function failure(promise: Promise<unknown>): Promise<CloudError> {
  const error = await promise.then(
    () => undefined,
    (reason: unknown) => reason,
  );
  expect(error).toBeInstanceOf(CloudError);
  return error as CloudError;
}

beforeEach(() => {
  setTelemetryClient(client);
  setLanguage("en");
});
afterEach(() => {
  send.mockReset();
  telemetryCalls.length = 0;
  setLanguage("zh-CN");
});

describe("replies", () => {
  it("resolves undefined for 204 and for a 2xx body that is not JSON", async () => {
    answer(reply(204, "not looked at"));
    await expect(deleteSession(session)).resolves.toBeUndefined();
    answer(reply(200, "x"));
    await expect(deleteSession(session)).resolves.toBeUndefined();
  });

  it.each([
    ["a 200 that is not JSON to a checked reply", () => listCloudProjects(session), reply(200, "x"), "INVALID_RESPONSE", undefined, "服务器返回了不兼容的响应。"],
    ["the service's error body", () => listCloudProjects(session), reply(401, { code: "UNAUTHORIZED", message: "登录信息无效或已过期。" }), "UNAUTHORIZED", 401, "登录信息无效或已过期。"],
    ["an HTML error page", () => listCloudProjects(session), reply(502, "<html>Bad gateway</html>"), "HTTP_ERROR", 502, "The cloud request failed (HTTP 502)."],
    ["library 404 with an error body", () => readCloudLibrary(session), reply(404, { code: "NOT_FOUND", message: "x" }), "SERVER_UPGRADE_REQUIRED", 404, "请更新云端服务端以支持项目内嵌节点库。"],
    ["library write 404 without a body", () => writeCloudLibrary(session, { revision: 0, folders: [], files: [] }), reply(404), "SERVER_UPGRADE_REQUIRED", 404, "请更新云端服务端以支持项目内嵌节点库。"],
    ["save 422 without a body", () => saveCloudProject(session, newProject()), reply(422), "SERVER_UPGRADE_REQUIRED", 422, "请更新云端服务端以支持项目内嵌节点库。"],
    ["save 400 without a body", () => saveCloudProject(session, newProject()), reply(400, "<p>bad</p>"), "SERVER_UPGRADE_REQUIRED", 400, "请更新云端服务端以支持项目内嵌节点库。"],
    ["save 422 with an error body", () => saveCloudProject(session, newProject()), reply(422, { code: "INVALID_NAME", message: "项目名称无效。" }), "INVALID_NAME", 422, "项目名称无效。"],
    ["a stale save", () => saveCloudProject(session, newProject(), summary), reply(409, { code: "CONFLICT", message: "云端项目已更新，请重新打开后再保存或删除。" }), "CONFLICT", 409, "云端项目已更新，请重新打开后再保存或删除。"],
    ["a page without nextBefore", () => fetchLoginHistory(session, {}), reply(200, { entries: [] }), "INVALID_RESPONSE", undefined, "服务器返回了不兼容的响应。"],
    ["a user with a fractional limit", () => fetchSession(session), reply(200, { ...user, maxProjects: 2.5 }), "INVALID_RESPONSE", undefined, "服务器返回了不兼容的响应。"],
    ["a sign-in token of the wrong form", () => signIn("a", "b"), reply(200, { user, token: token.toUpperCase() }), "INVALID_RESPONSE", undefined, "服务器返回了不兼容的响应。"],
  ])("%s", async (_name, call, response, code, status, message) => {
    answer(response);
    const error = await failure(call());
    expect([error.code, error.status, error.message]).toEqual([code, status, message]);
  });

  it("turns every transport rejection into SERVER_UNREACHABLE naming the service", async () => {
    for (const rejection of ["RESPONSE_TOO_LARGE", new Error("INVALID_ROUTE"), new DOMException("late", "TimeoutError")]) {
      send.mockRejectedValueOnce(rejection);
      const error = await failure(listCloudProjects(session));
      expect([error.code, error.status, error.message]).toEqual([
        "SERVER_UNREACHABLE",
        undefined,
        `Unable to reach ${accountServiceBase}. Check the server address and status.`,
      ]);
    }
  });

  it("takes a missing active flag as active, an expired reason as the expired result, and drops unknown keys", async () => {
    answer(reply(200, { ...user, extra: 1 }));
    const info = await fetchSession(session);
    expect(info).toEqual({ ...user, maxProjects: null, maxStorageBytes: null, active: true, createdAt: null, loginLockedUntil: null, expiresAt: null, timeZone: "UTC" });
    answer(reply(200, { entries: [{ id: 1, username: "a", ip: "::1", occurredAt: 5, result: "success", reason: "expired" }], nextBefore: null }));
    const page = await fetchLoginHistory(session, {});
    expect(page.entries).toEqual([{ id: 1, username: "a", ip: "::1", occurredAt: 5, result: "expired" }]);
  });

  const directory = (fields: Record<string, unknown>) => ({ users: [{ ...user, ...fields }], serverTime: 1_700_000_000, timeZone: "UTC" });
  const history = (occurredAt: number) => ({ entries: [{ id: 1, username: "a", ip: "::1", occurredAt, result: "success" }], nextBefore: null });
  it.each([
    ["a user's creation", () => fetchUserDirectory(session), (at: number) => directory({ createdAt: at }), -8_640_000_000_000, 8_640_000_000_000],
    ["a user's sign-in lock", () => fetchUserDirectory(session), (at: number) => directory({ loginLockedUntil: at }), -8_640_000_000_000, 8_640_000_000_000],
    ["the directory's clock", () => fetchUserDirectory(session), (at: number) => ({ ...directory({}), serverTime: at }), -8_640_000_000_000, 8_640_000_000_000],
    ["the session's own account", () => fetchSession(session), (at: number) => ({ ...user, createdAt: at }), -8_640_000_000_000, 8_640_000_000_000],
    ["a sign-in", () => fetchLoginHistory(session, {}), history, -8_640_000_000_000, 8_640_000_000_000],
    ["a cloud project's change", () => listCloudProjects(session), (at: number) => [{ ...summary, updatedAt: at }], -8_640_000_000_000, 8_640_000_000_000],
  ])("takes the time of %s only within what a date holds", async (_name, call, body, earliest, latest) => {
    for (const at of [earliest, latest]) {
      answer(reply(200, body(at)));
      await expect(call()).resolves.toBeDefined();
    }
    for (const at of [earliest - 1, latest + 1, Number.MAX_SAFE_INTEGER, -Number.MAX_SAFE_INTEGER]) {
      answer(reply(200, body(at)));
      const error = await failure(call());
      expect([error.code, error.status, error.message]).toEqual(["INVALID_RESPONSE", undefined, "服务器返回了不兼容的响应。"]);
    }
  });

  it.each([
    ["00000000-0000-0000-0000-000000000000", true],
    ["ffffffff-ffff-ffff-ffff-ffffffffffff", true],
    ["FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", true],
    ["3F2B8C1E-9D4A-4B6E-8F00-1234567890AB", true],
    ["3f2b8c1e-9d4a-8b6e-bf00-1234567890ab", true],
    ["3f2b8c1e-9d4a-0b6e-8f00-1234567890ab", false],
    ["3f2b8c1e-9d4a-9b6e-8f00-1234567890ab", false],
    ["3f2b8c1e-9d4a-4b6e-cf00-1234567890ab", false],
    ["3f2b8c1e9d4a4b6e8f001234567890ab", false],
  ])("accepts %s as an id: %s", (id, valid) => {
    expect(uuidPattern.test(id)).toBe(valid);
  });
});

describe("batches", () => {
  const newUser = (n: number) => ({ username: `u${n}`, password: "12345678", maxProjects: null, maxStorageBytes: null });
  const created = (n: number) => ({ ...user, id: `3f2b8c1e-9d4a-4b6e-8f00-${String(n).padStart(12, "0")}`, username: `u${n}` });

  it("refuses more than 100 users before any request", async () => {
    const error = await failure(createUsersBatch(session, Array.from({ length: 101 }, (_, n) => newUser(n))));
    expect(error.code).toBe("INVALID_INPUT");
    expect(send).not.toHaveBeenCalled();
  });

  it.each([
    ["more results than users", { users: [created(0), created(1)], errors: [{ index: 2, code: "X", message: "x" }, { index: 1, code: "X", message: "x" }] }],
    ["an index past the batch", { users: [created(0), created(1)], errors: [{ index: 3, code: "X", message: "x" }] }],
    ["a repeated index", { users: [created(0)], errors: [{ index: 1, code: "X", message: "x" }, { index: 1, code: "X", message: "x" }] }],
  ])("refuses a reply with %s", async (_name, body) => {
    answer(reply(200, body));
    expect((await failure(createUsersBatch(session, [newUser(0), newUser(1), newUser(2)]))).code).toBe("INVALID_RESPONSE");
  });

  it("sends the first four keys of each user", async () => {
    answer(reply(200, { users: [created(0)], errors: [] }));
    await createUsersBatch(session, [{ ...newUser(0), expiresAt: 5, role: "admin" }]);
    expect(sentBody()).toBe('{"users":[{"username":"u0","password":"12345678","maxProjects":null,"maxStorageBytes":null}]}');
  });
});

describe("requests", () => {
  it("sends compact bodies in the routes' key order, with null kept and undefined left out", async () => {
    answer(reply(200, user));
    await createUser(session, { username: "a", password: "12345678", maxProjects: null, maxStorageBytes: null });
    expect(sentBody()).toBe('{"username":"a","password":"12345678","maxProjects":null,"maxStorageBytes":null}');
    await createUser(session, { username: "a", password: "12345678", maxProjects: 2, maxStorageBytes: 5, expiresAt: 9, role: "admin" });
    expect(sentBody()).toBe('{"username":"a","password":"12345678","maxProjects":2,"maxStorageBytes":5,"expiresAt":9,"role":"admin"}');
    await updateUser(session, "a/b", { role: "user", password: "x", username: "n", active: undefined });
    expect([sentPath(), sentBody()]).toEqual(["/api/admin/users/a%2Fb", '{"username":"n","password":"x","role":"user"}']);
    answer(reply(200, { user, token }));
    await signIn("a", "pw");
    expect(send.mock.calls.at(-1)).toEqual(["login", "/api/login", "POST", '{"username":"a","password":"pw"}', undefined]);
  });

  it("builds the sign-in history query as a form in a fixed key order", () => {
    expect(loginHistoryRoute({ pageSize: 200, username: "a b" })).toBe("login-history?username=a+b&pageSize=200");
    expect(loginHistoryRoute({})).toBe("login-history?");
    expect(loginHistoryRoute({ before: 7, result: "locked", to: 2, from: 1, ip: "::1" })).toBe("login-history?ip=%3A%3A1&result=locked&from=1&to=2&before=7");
  });

  it("puts the revision of a deletion in the query and ids through URI encoding", async () => {
    answer(reply(204));
    await deleteCloudProject(session, summary);
    expect(send.mock.calls.at(-1)).toEqual(["login", `/api/projects/${summary.id}?revision=3`, "DELETE", undefined, token]);
    answer(reply(200, { ips: ["::1"] }));
    await expect(fetchIpAllowlist(session, "x?y")).resolves.toEqual(["::1"]);
    expect(sentPath()).toBe("/api/users/x%3Fy/ip-allowlist");
  });

  it("sends an update with the revision it was read at and embedded presets", async () => {
    answer(reply(200, { ...summary, revision: 4 }));
    const saved = await saveCloudProject(session, { ...newProject(), name: "P" }, summary);
    expect(saved.revision).toBe(4);
    expect(send.mock.calls.at(-1)?.slice(0, 3)).toEqual(["login", `/api/projects/${summary.id}`, "PUT"]);
    const body = JSON.parse(sentBody() as string);
    expect(Object.keys(body)).toEqual(["document", "revision", "libraryMode"]);
    expect([body.document.name, body.revision, body.libraryMode]).toEqual(["P", 3, "embedded"]);
  });

  it("sends nothing, and reports nothing, for a session of another server", async () => {
    for (const server of [accountServiceBase + "/", "https://other.test"]) {
      const error = await failure(listCloudProjects({ ...session, server }));
      expect(error.code).toBe("INVALID_SESSION");
    }
    expect(send).not.toHaveBeenCalled();
    expect(telemetryCalls).toEqual([]);
  });
});

describe("telemetry", () => {
  it("names every route's operation in mode cloud with its outcome", async () => {
    answer(reply(204));
    const calls: Array<[() => Promise<unknown>, string]> = [
      [() => signIn("a", "b"), "login"],
      [() => fetchSession(session), "session"],
      [() => deleteSession(session), "logout"],
      [() => fetchLoginHistory(session, {}), "session"],
      [() => fetchIpAllowlist(session, "u"), "user.edit"],
      [() => readCloudLibrary(session), "library.read"],
      [() => writeCloudLibrary(session, { revision: 0, folders: [], files: [] }), "library.write"],
      [() => fetchUserDirectory(session), "user.list"],
      [() => createUser(session, { username: "a", password: "b", maxProjects: null, maxStorageBytes: null }), "user.create"],
      [() => updateUser(session, "u", {}), "user.edit"],
      [() => listCloudProjects(session), "project.list"],
      [() => fetchCloudProject(session, "p"), "project.open"],
      [() => deleteCloudProject(session, summary), "project.delete"],
      [() => saveCloudProject(session, newProject()), "project.save"],
    ];
    for (const [call] of calls) await call().catch(() => undefined);
    expect(operations()).toEqual(calls.map(([, name]) => [name, "success", "cloud"]));
    // A reply that does not match its schema is no telemetry error.
    expect(errors()).toEqual([]);
  });

  it("reports a failed request as a failure with the error's code, the operation last", async () => {
    answer(reply(409, { code: "CONFLICT", message: "m" }));
    await failure(deleteCloudProject(session, summary));
    send.mockRejectedValueOnce("SERVER_UNREACHABLE");
    await failure(listCloudProjects(session));
    expect(telemetryCalls.map(([kind, a, b]) => [kind, a, b])).toEqual([
      ["error", "cloud", "CONFLICT"],
      ["operation", "project.delete", "failure"],
      ["error", "cloud", "SERVER_UNREACHABLE"],
      ["operation", "project.list", "failure"],
    ]);
  });
});

describe("quotas", () => {
  it.each([
    ["", null],
    ["  ", null],
    ["0", 0],
    [" 12 ", 12],
    ["4294967295", 4294967295],
  ])("project limit %j is %j", (text, value) => {
    expect(parseProjectQuota(text)).toBe(value);
  });

  it.each(["4294967296", "1.5", "-1", "1e3", "+1", "0x10", "1 2"])("project limit %j is refused", (text) => {
    expect(() => parseProjectQuota(text)).toThrow(expect.objectContaining({ code: "INVALID_QUOTA" }));
  });

  it.each([
    ["", null],
    ["0", 0],
    ["1", 1048576],
    ["0.5", 524288],
    [" 2.25 ", 2359296],
    ["0.0000005", 1],
    ["0.00000047", 0 + 0],
    ["8589934591.99999904632568359375", 9007199254740991],
  ])("storage limit %j MiB is %j bytes", (text, value) => {
    if (text === "0.00000047") {
      expect(() => parseStorageQuota(text)).toThrow(expect.objectContaining({ code: "INVALID_STORAGE_QUOTA" }));
    } else {
      expect(parseStorageQuota(text)).toBe(value);
    }
  });

  it.each(["1,5", "-1", "1e3", ".5", "5.", "8589934592", "0.0000001"])("storage limit %j is refused", (text) => {
    expect(() => parseStorageQuota(text)).toThrow(expect.objectContaining({ code: "INVALID_STORAGE_QUOTA" }));
  });
});

describe("project scale", () => {
  function deep(levels: number): Project {
    let inner = { nodes: [] as TaskNode[], edges: [] };
    for (let level = 0; level < levels; level++) {
      const node = { id: `n${level}`, type: "task", position: { x: 0, y: 0 }, data: { subgraph: inner } } as unknown as TaskNode;
      inner = { nodes: [node, { ...node, id: `m${level}`, data: {} } as TaskNode], edges: [] };
    }
    return { ...newProject(), nodes: inner.nodes, canvases: [{ id: "c", title: "C", graph: { nodes: [], edges: [] } }] };
  }

  it("counts packed nodes at every depth and the canvases", () => {
    expect(countProjectScale(deep(10))).toEqual({ nodes: 20, edges: 0, canvases: 2 });
    expect(countProjectScale(deep(20_000)).nodes).toBe(40_000);
  });

  it.each([
    [1500, 2],
    [1024, 1],
    [0, 1],
    [4097, 8],
  ])("puts %i bytes in the %i KiB bucket", (bytes, bucket) => {
    reportProjectScale(newProject(), bytes);
    expect(telemetryCalls.at(-1)).toEqual(["record", "performance", { metric: "project.scale", nodes: 0, edges: 0, canvases: 1, templates: 0, size_bucket_kib: bucket, sample_rate: 1 }]);
  });

  it("records no bucket without a size", () => {
    reportProjectScale(newProject());
    expect(telemetryCalls.at(-1)?.[2]).not.toHaveProperty("size_bucket_kib");
  });
});
