// Accounts created from pasted tab-separated text: the lines checked on the
// page, then sent in batches, and whatever was not created handed back.
import { createUsersBatch as sendUsersBatch } from "../accountClient";
import { CloudError } from "../cloudError";
import { parseProjectQuota, parseStorageQuota } from "../quotas";
import { userBatchSize, type CloudSession, type CloudUser, type NewUser, type UserBatchResult } from "../schemas";

export interface UserImportRow {
  /** 1-based line number in the text, blank lines counted. */
  line: number;
  /** The line as typed. */
  text: string;
  user: NewUser;
}

export interface UserImportError {
  line: number;
  message: string;
  /** Set when the service refused the row. */
  code?: string;
  username?: string;
}

export interface UserImportResult {
  users: CloudUser[];
  errors: UserImportError[];
  remaining: UserImportRow[];
  failure?: string;
}

export type CreateUsersBatch = (session: CloudSession, users: readonly NewUser[]) => Promise<UserBatchResult>;

export const columnsMessage = "每行需要两至四列，以 Tab 分隔。";
export const usernameMessage = "用户名应为 1 至 64 个可见字符。";
export const passwordMessage = "密码至少需要 8 个字符，最多 1024 字节。";

const encoder = new TextEncoder();

function isHeader(columns: string[]): boolean {
  const first = (columns[0] ?? "").trim().toLowerCase();
  const second = (columns[1] ?? "").trim().toLowerCase();
  return (first === "username" || first === "用户名") && (second === "password" || second === "密码");
}

function checkLine(columns: string[]): NewUser | string {
  if (columns.length < 2 || columns.length > 4) return columnsMessage;
  const username = columns[0].trim();
  const nameLength = [...username].length;
  if (nameLength < 1 || nameLength > 64 || /\p{Cc}/u.test(username)) return usernameMessage;
  const password = columns[1];
  if ([...password].length < 8 || encoder.encode(password).length > 1024) return passwordMessage;
  try {
    const maxProjects = parseProjectQuota(columns[2] ?? "");
    const maxStorageBytes = parseStorageQuota(columns[3] ?? "");
    return { username, password, maxProjects, maxStorageBytes };
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
}

/** The rows to create and the lines refused on the page; never throws. */
export function parseUserImport(text: string): { rows: UserImportRow[]; errors: UserImportError[] } {
  const rows: UserImportRow[] = [];
  const errors: UserImportError[] = [];
  const body = text.startsWith("\uFEFF") ? text.slice(1) : text;
  let seenLine = false;
  body.split(/\r\n|\n|\r/).forEach((lineText, index) => {
    if (lineText.trim() === "") return;
    const columns = lineText.split("\t");
    const first = !seenLine;
    seenLine = true;
    if (first && isHeader(columns)) return;
    const line = index + 1;
    const checked = checkLine(columns);
    if (typeof checked === "string") errors.push({ line, message: checked });
    else rows.push({ line, text: lineText, user: checked });
  });
  return { rows, errors };
}

/**
 * Sends the rows in batches of 100, one after the other. Never rejects: a
 * failed batch ends the import, and it and every later row come back in
 * `remaining` after the rows refused so far.
 */
export async function importUsersInBatches(
  session: CloudSession,
  rows: readonly UserImportRow[],
  onProgress?: (handled: number) => void,
  createUsersBatch: CreateUsersBatch = sendUsersBatch,
): Promise<UserImportResult> {
  const result: UserImportResult = { users: [], errors: [], remaining: [] };
  for (let start = 0; start < rows.length; start += userBatchSize) {
    const batch = rows.slice(start, start + userBatchSize);
    let reply: UserBatchResult;
    try {
      reply = await createUsersBatch(session, batch.map((row) => row.user));
    } catch (error) {
      result.remaining.push(...rows.slice(start));
      result.failure = error instanceof CloudError || error instanceof Error ? error.message : String(error);
      return result;
    }
    result.users.push(...reply.users);
    const refused = [...reply.errors].sort((a, b) => a.index - b.index);
    for (const { index, code, message } of refused) {
      const row = batch[index];
      if (!row) continue;
      result.errors.push({ line: row.line, code, message, username: row.user.username });
      result.remaining.push(row);
    }
    onProgress?.(start + batch.length);
  }
  return result;
}
