// Test page of the account page against an in-memory account client.
// Query: lang (en, zh-CN), role (admin, user), users (how many regular
// accounts), failDirectory (the directory load fails), password (open with
// the password dialog). Every call is logged in window.accountCalls; the
// sign-in history queries also in window.historyQueries.
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import { AccountClientContext, ManagementPage, type AccountPageClient } from "../src/cloud/account";
import { CloudError } from "../src/cloud/cloudError";
import { cloudUser } from "../src/cloud/account/fixtures/users";
import type { CloudSession, CloudUser, LoginHistoryEntry, LoginHistoryQuery, LoginResult, NewUser } from "../src/cloud/schemas";
import { setLanguage } from "../src/shell/i18n";
import "../src/canvas/widgets/widgets.css";
import "../src/shell/app.css";

declare global {
  interface Window {
    accountCalls: { name: string; args: unknown[] }[];
    historyQueries: LoginHistoryQuery[];
    pageEvents: unknown[];
  }
}

const params = new URLSearchParams(location.search);
const language = params.get("lang");
if (language === "zh-CN" || language === "en") setLanguage(language);
const role = params.get("role") === "user" ? "user" : "admin";
const regularCount = Number(params.get("users") ?? "40");

/** 2024-06-01T00:00:00Z: the service's clock. */
const serverTime = 1717200000;
const day = 86400;
const serviceZone = "Asia/Shanghai";
window.accountCalls = [];
window.historyQueries = [];
window.pageEvents = [];

let counter = 0;
const newId = () => `00000000-0000-4000-8000-${(++counter).toString(16).padStart(12, "0")}`;

function account(fields: Partial<CloudUser> & Pick<CloudUser, "username">): CloudUser {
  return cloudUser({ id: newId(), usedStorageBytes: 0, ...fields });
}

const me = account({ username: role === "admin" ? "root" : "alice", role, createdAt: serverTime - 400 * day, expiresAt: serverTime + 200 * day, maxStorageBytes: 104857600, usedStorageBytes: 31457280 });
let users: CloudUser[] = [me, account({ username: "ops", role: "admin", createdAt: serverTime - 100 * day })];
for (let index = 1; index <= regularCount; index++) {
  users.push(
    account({
      username: `user${index}`,
      createdAt: serverTime - index * day,
      maxProjects: index % 3 === 0 ? null : 10 + index,
      maxStorageBytes: index % 4 === 0 ? null : 1048576 * index,
      usedStorageBytes: index % 5 === 0 ? undefined : 5000 * index,
      expiresAt: index % 7 === 0 ? serverTime - index * 3600 : index % 2 === 0 ? serverTime + index * day : null,
      loginLockedUntil: index === 3 ? serverTime + 600 : null,
      active: index % 11 !== 0,
    }),
  );
}
const allowlists = new Map<string, string[]>([[me.id, ["192.0.2.10"]]]);

const results: LoginResult[] = ["success", "invalid_credentials", "success", "locked", "disabled", "expired"];
/** 450 attempts an hour apart, newest first, ids 450 down to 1. */
const history: LoginHistoryEntry[] = Array.from({ length: 450 }, (_, index) => ({
  id: 450 - index,
  username: index % 4 === 0 ? "alice" : `user${(index % 9) + 1}`,
  ip: `198.51.100.${index % 250}`,
  occurredAt: serverTime - index * 3600,
  result: results[index % results.length],
}));

const session: CloudSession = { server: "https://account.test", user: me, token: "a".repeat(64) };

function log(name: string, args: unknown[]) {
  window.accountCalls.push({ name, args: JSON.parse(JSON.stringify(args.slice(1))) });
}

const later = <T,>(value: T) => new Promise<T>((resolve) => setTimeout(() => resolve(value), 5));

function apply(user: CloudUser, changes: Record<string, unknown>): CloudUser {
  const { password: _password, ...rest } = changes;
  const updated = { ...user, ...rest } as CloudUser;
  users = users.map((entry) => (entry.id === user.id ? updated : entry));
  // The service's reply carries no storage use.
  const { usedStorageBytes: _used, ...reply } = updated;
  return reply as CloudUser;
}

function find(id: string): CloudUser {
  const user = users.find((entry) => entry.id === id);
  if (!user) throw new CloudError("USER_NOT_FOUND", "用户不存在。", 404);
  return user;
}

function create(body: NewUser): CloudUser | CloudError {
  if (users.some((user) => user.username === body.username)) return new CloudError("USERNAME_TAKEN", "用户名已存在。", 409);
  const user = account({
    username: body.username,
    role: body.role ?? "user",
    maxProjects: body.maxProjects,
    maxStorageBytes: body.maxStorageBytes,
    createdAt: serverTime,
    expiresAt: body.expiresAt ?? serverTime + 365 * day,
  });
  users.push(user);
  return user;
}

const client: AccountPageClient = {
  async fetchSession(...args) {
    log("fetchSession", args);
    return later({ ...me, timeZone: serviceZone });
  },
  async changePassword(...args) {
    log("changePassword", args);
    return later({ ...session, token: "b".repeat(64) });
  },
  async fetchUserDirectory(...args) {
    log("fetchUserDirectory", args);
    if (params.has("failDirectory")) throw new CloudError("DATABASE_UNAVAILABLE", "数据库不可用。", 503);
    return later({ users: users.map((user) => ({ ...user })), serverTime, timeZone: serviceZone });
  },
  async createUser(...args) {
    log("createUser", args);
    const made = create(args[1]);
    if (made instanceof CloudError) throw made;
    return later(made);
  },
  async createUsersBatch(...args) {
    log("createUsersBatch", args);
    const reply = { users: [] as CloudUser[], errors: [] as { index: number; code: string; message: string }[] };
    args[1].forEach((body, index) => {
      const made = create(body);
      if (made instanceof CloudError) reply.errors.push({ index, code: made.code, message: made.message });
      else reply.users.push(made);
    });
    return later(reply);
  },
  async updateUser(...args) {
    log("updateUser", args);
    return later(apply(find(args[1]), args[2] as Record<string, unknown>));
  },
  async updateUsersSettings(...args) {
    log("updateUsersSettings", args);
    const [, ids, settings] = args;
    if ("ipAllowlist" in settings) for (const id of ids) allowlists.set(id, [...settings.ipAllowlist]);
    return later(ids.map((id) => apply(find(id), "active" in settings ? { active: settings.active } : {})));
  },
  async deleteUser(...args) {
    log("deleteUser", args);
    find(args[1]);
    users = users.filter((user) => user.id !== args[1]);
    await later(undefined);
  },
  async fetchLoginHistory(...args) {
    log("fetchLoginHistory", args);
    const query = args[1];
    window.historyQueries.push(query);
    const pageSize = query.pageSize ?? 200;
    const matching = history.filter(
      (entry) =>
        (role === "admin" || entry.username === me.username) &&
        (query.before === undefined || entry.id < query.before) &&
        (query.username === undefined || entry.username.includes(query.username)) &&
        (query.ip === undefined || entry.ip === query.ip) &&
        (query.result === undefined || entry.result === query.result) &&
        (query.from === undefined || entry.occurredAt >= query.from) &&
        (query.to === undefined || entry.occurredAt <= query.to),
    );
    const entries = matching.slice(0, pageSize);
    const nextBefore = matching.length > pageSize ? entries[entries.length - 1].id : null;
    return later({ entries, nextBefore, timeZone: serviceZone });
  },
  async fetchIpAllowlist(...args) {
    log("fetchIpAllowlist", args);
    return later(allowlists.get(args[1]) ?? []);
  },
  async saveIpAllowlist(...args) {
    log("saveIpAllowlist", args);
    allowlists.set(args[1], [...args[2]]);
    await later(undefined);
  },
};

function Page() {
  const [shown, setShown] = useState(true);
  const [current, setCurrent] = useState(session);
  if (!shown) return <p data-testid="left">left the page</p>;
  return (
    <AccountClientContext.Provider value={client}>
      <ManagementPage
        session={current}
        startWithPassword={params.has("password")}
        dirtyCloudProject={false}
        onBack={() => setShown(false)}
        onSessionRenewed={async (renewed) => {
          window.pageEvents.push({ type: "renewed", token: renewed.token });
          setCurrent(renewed);
        }}
        onAccountChange={(user, passwordChanged) => window.pageEvents.push({ type: "account", username: user.username, passwordChanged })}
      />
    </AccountClientContext.Provider>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
