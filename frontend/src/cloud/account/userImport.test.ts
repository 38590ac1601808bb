import { describe, expect, it, vi } from "vitest";
import { CloudError } from "../cloudError";
import type { CloudSession, CloudUser, NewUser, UserBatchResult } from "../schemas";
import { cloudUser } from "./fixtures/users";
import { columnsMessage, importUsersInBatches, parseUserImport, passwordMessage, usernameMessage, type UserImportRow } from "./userImport";

const password = "Secret-123";

describe("parseUserImport", () => {
  it("skips one header and blank lines but counts them, and reads limits", () => {
    const text = `\uFEFFUsername\tPassword\r\n\r\nalice\t${password}\t3\t1.5\nbob\t${password}`;
    const { rows, errors } = parseUserImport(text);
    expect(errors).toEqual([]);
    expect(rows.map((row) => [row.line, row.user])).toEqual([
      [3, { username: "alice", password, maxProjects: 3, maxStorageBytes: 1572864 }],
      [4, { username: "bob", password, maxProjects: null, maxStorageBytes: null }],
    ]);
    expect(rows[0].text).toBe(`alice\t${password}\t3\t1.5`);
  });

  it("takes a header only on the first non-blank line", () => {
    const { rows, errors } = parseUserImport(`\n  \nalice\t${password}\n用户名\t密码`);
    expect(rows.map((row) => row.line)).toEqual([3]);
    expect(errors).toEqual([{ line: 4, message: passwordMessage }]);
    expect(parseUserImport(`用户名\t密码\ralice\t${password}`).rows.map((row) => row.line)).toEqual([2]);
  });

  it("splits lines at CR as well", () => {
    expect(parseUserImport(`a1\t${password}\rb1\t${password}`).rows.map((row) => row.user.username)).toEqual(["a1", "b1"]);
  });

  const emoji = "😀";
  it.each<[string, string | undefined]>([
    ["alone", columnsMessage],
    [`a\t${password}\t1\t2\textra`, columnsMessage],
    [`a\t${password}\t7`, undefined],
    [`  spaced  \t${password}`, undefined],
    [`${emoji.repeat(64)}\t${password}`, undefined],
    [`${emoji.repeat(65)}\t${password}`, usernameMessage],
    [`   \t${password}`, usernameMessage],
    [`bad\u0007name\t${password}`, usernameMessage],
    ["a\t        ", undefined],
    ["a\tseven77", passwordMessage],
    [`a\t${"语".repeat(400)}`, passwordMessage],
    [`a\t${"语".repeat(341)}`, undefined],
    [`a\t${password}\t1.5`, "云端项目上限需要是非负整数。"],
    [`a\t${password}\t\t-1`, "云端容量上限需要是有效的非负 MiB 数值。"],
  ])("checks %j", (line, message) => {
    const { rows, errors } = parseUserImport(line);
    if (message === undefined) {
      expect(errors).toEqual([]);
      expect(rows).toHaveLength(1);
    } else {
      expect(errors).toEqual([{ line: 1, message }]);
      expect(rows).toEqual([]);
    }
  });

  it("keeps the password exactly as typed and trims the name", () => {
    expect(parseUserImport(`  bob \t ${password} `).rows[0].user).toMatchObject({ username: "bob", password: ` ${password} ` });
  });
});

const session: CloudSession = { server: "https://example.test", user: {} as CloudUser, token: "0".repeat(64) };

function rowsOf(count: number): UserImportRow[] {
  return Array.from({ length: count }, (_, index) => ({
    line: index + 1,
    text: `user${index + 1}\t${password}`,
    user: { username: `user${index + 1}`, password, maxProjects: null, maxStorageBytes: null },
  }));
}

function created(user: NewUser): CloudUser {
  return cloudUser({ id: "00000000-0000-4000-8000-000000000000", username: user.username });
}

describe("importUsersInBatches", () => {
  it("sends 250 rows as 100, 100 and 50, one after the other, with progress", async () => {
    const sizes: number[] = [];
    let inFlight = 0;
    const create = vi.fn(async (_session: CloudSession, users: readonly NewUser[]): Promise<UserBatchResult> => {
      inFlight++;
      expect(inFlight).toBe(1);
      sizes.push(users.length);
      await new Promise((resolve) => setTimeout(resolve, 1));
      inFlight--;
      return { users: users.map(created), errors: [] };
    });
    const progress: number[] = [];
    const result = await importUsersInBatches(session, rowsOf(250), (done) => progress.push(done), create);
    expect(sizes).toEqual([100, 100, 50]);
    expect(progress).toEqual([100, 200, 250]);
    expect(result.users).toHaveLength(250);
    expect(result.remaining).toEqual([]);
    expect(result.failure).toBeUndefined();
  });

  it("hands back refused rows and, after a failed batch, every row from it on", async () => {
    const rows = rowsOf(250);
    let call = 0;
    const create = async (_session: CloudSession, users: readonly NewUser[]): Promise<UserBatchResult> => {
      call++;
      if (call === 2) throw new CloudError("SERVER_UNREACHABLE", "offline");
      const refused = [7, 3];
      return {
        users: users.filter((_, index) => !refused.includes(index)).map(created),
        errors: refused.map((index) => ({ index, code: "USERNAME_TAKEN", message: "用户名已存在。" })),
      };
    };
    const progress: number[] = [];
    const result = await importUsersInBatches(session, rows, (done) => progress.push(done), create);
    expect(progress).toEqual([100]);
    expect(result.users).toHaveLength(98);
    expect(result.failure).toBe("offline");
    expect(result.errors).toEqual([
      { line: 4, code: "USERNAME_TAKEN", message: "用户名已存在。", username: "user4" },
      { line: 8, code: "USERNAME_TAKEN", message: "用户名已存在。", username: "user8" },
    ]);
    expect(result.remaining.map((row) => row.line)).toEqual([4, 8, ...rows.slice(100).map((row) => row.line)]);
  });
});
