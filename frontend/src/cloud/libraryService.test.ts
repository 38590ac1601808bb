import { afterEach, describe, expect, it, vi } from "vitest";
import { nodeText } from "../library/fixtures/nodes";
import { cloudLibraryStore } from "../library/stores/cloud";
import { accountLibraryService } from "../library/stores/cloudService";
import { cloudUserSchema, type CloudSession } from "./schemas";
import { sendServiceRequest } from "./serviceTransport";

vi.mock("./serviceTransport", () => ({
  accountServiceBase: "https://accounts.test",
  sendServiceRequest: vi.fn(),
}));

const send = vi.mocked(sendServiceRequest);
const session: CloudSession = {
  server: "https://accounts.test",
  user: cloudUserSchema.parse({ id: "3f2b8c1e-9d4a-4b6e-8f00-1234567890ab", username: "a", role: "user" }),
  token: "cd".repeat(32),
};
const stored = { revision: 4, folders: ["A"], files: [{ path: "A/a.json", contents: nodeText("a", "Alpha") }] };

afterEach(() => send.mockReset());

describe("the cloud library over the account service", () => {
  it("reads once and writes once per batch, with the revision it read", async () => {
    send.mockImplementation(async (_service, _path, method, body) =>
      method === "GET" ? { status: 200, body: JSON.stringify(stored), retryAfter: null } : { status: 200, body: body!, retryAfter: null },
    );
    const store = cloudLibraryStore(session, { desktop: false });
    await store.editAll!([
      { action: "folder", path: "B" },
      { action: "write", path: "B/b.json", contents: nodeText("b", "Beta") },
      { action: "move", path: "A/a.json", destination: "B/a.json" },
    ]);
    expect(send.mock.calls.map(([, path, method]) => `${method} ${path}`)).toEqual(["GET /api/library/saved", "PUT /api/library/saved"]);
    const written = JSON.parse(send.mock.calls[1][3]!);
    expect(Object.keys(written)).toEqual(["revision", "folders", "files"]);
    expect(written.revision).toBe(4);
    expect(written.folders).toEqual(["A", "B"]);
    expect(written.files.map((file: { path: string }) => file.path)).toEqual(["B/b.json", "B/a.json"]);
  });

  it("writes nothing when a request of the batch is refused", async () => {
    send.mockResolvedValue({ status: 200, body: JSON.stringify(stored), retryAfter: null });
    const store = cloudLibraryStore(session, { desktop: false });
    await expect(
      store.editAll!([
        { action: "write", path: "n.json", contents: nodeText("n", "N") },
        { action: "write", path: "n.json", contents: nodeText("m", "M") },
      ]),
    ).rejects.toThrow("节点文件已存在 n.json");
    expect(send.mock.calls.map(([, , method]) => method)).toEqual(["GET"]);
  });

  it("passes the service's refusal of a stale revision on, and an older service's 404 as an upgrade", async () => {
    send.mockResolvedValueOnce({ status: 409, body: JSON.stringify({ code: "LIBRARY_CONFLICT", message: "云端节点库已更新，请刷新后再试。" }), retryAfter: null });
    await expect(accountLibraryService.write(session, stored)).rejects.toThrow("云端节点库已更新，请刷新后再试。");
    send.mockResolvedValueOnce({ status: 404, body: "", retryAfter: null });
    await expect(accountLibraryService.read(session)).rejects.toMatchObject({ code: "SERVER_UPGRADE_REQUIRED", status: 404 });
  });
});
