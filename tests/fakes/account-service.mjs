// A small in-memory account service over real HTTPS, for the browser and
// desktop tests: sign-in and sessions, cloud projects with revisions, the
// account's cloud node library, user administration, the sign-in history and
// IP allowlists. Errors are {code, message} with the service's own texts.
// Each route can be made to fail on demand (see `fault`), and preflights are
// answered so that a page in a browser may call it.
import { execFileSync } from "node:child_process";
import { createHash, createPublicKey, randomBytes, randomUUID } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const messages = {
  credentials: "登录信息无效或已过期。",
  disabled: "账号已禁用，请联系管理员。",
  adminOnly: "此操作需要管理员权限。",
  userMissing: "用户不存在。",
  usernameTaken: "用户名已存在。",
  deleteSelf: "管理员不能删除自己的账号。",
  wrongPassword: "当前密码不正确。",
  samePassword: "新密码必须与当前密码不同。",
  projectMissing: "项目不存在。",
  projectName: "项目名称无效。",
  noRevisionOnCreate: "新建项目时不需要 revision。",
  revisionRequired: "更新需要有效的 revision。",
  projectStale: "云端项目已更新，请重新打开后再保存或删除。",
  projectLimit: "已达到云端项目数量上限。请删除一个云端项目或联系管理员调整上限。",
  libraryStale: "云端节点库已更新，请刷新后再试。",
  libraryInvalid: "无法读取或保存云端节点库。",
  notProject: "不是可保存的 Vellicor 项目。",
  pageSize: "每页登录日志数量须在 1 到 200 之间。",
  resultFilter: "登录结果筛选项无效。",
  ipInvalid: "请输入有效的 IPv4 或 IPv6 地址。",
  ipLimit: "每个账号最多可以设置 64 个白名单 IP。",
  notFound: "无法完成请求。",
};

const loginResults = new Set(["success", "invalid_credentials", "disabled", "locked", "expired"]);

class Refusal extends Error {
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

const systemSeconds = () => Math.floor(Date.now() / 1000);

/** A self-signed certificate for the given host names (and 127.0.0.1), with the SHA-256 pin of its key. */
export function makeCertificate(hosts) {
  const folder = mkdtempSync(join(tmpdir(), "vellicor-account-"));
  const key = join(folder, "key.pem");
  const cert = join(folder, "cert.pem");
  const names = [...hosts.map((host) => `DNS:${host}`), "IP:127.0.0.1"].join(",");
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
    "-keyout", key, "-out", cert, "-subj", "/CN=vellicor-test-account",
    "-addext", `subjectAltName=${names}`, "-addext", "basicConstraints=critical,CA:TRUE",
  ], { stdio: "ignore" });
  const spki = createPublicKey(readFileSync(key)).export({ type: "spki", format: "der" });
  return {
    folder,
    key: readFileSync(key),
    cert: readFileSync(cert),
    certFile: cert,
    pin: createHash("sha256").update(spki).digest("base64"),
  };
}

/**
 * The certificate that the service test build (scripts/build-cloud-test.sh)
 * made beside its editor and trusts: every fake that this editor talks to
 * serves it, so that fakes of both services can run at once.
 */
export function serviceBuildCertificate(buildDir) {
  const key = readFileSync(join(buildDir, "service-key.pem"));
  const spki = createPublicKey(key).export({ type: "spki", format: "der" });
  return {
    key,
    cert: readFileSync(join(buildDir, "service-ca.pem")),
    certFile: join(buildDir, "service-ca.pem"),
    pin: createHash("sha256").update(spki).digest("base64"),
  };
}

/**
 * Listens on the port; a fixed port that another fake holds (the service
 * test build knows only one origin for each service) is waited for, as test
 * files run side by side.
 */
export async function listenWhenFree(server, port, { patience = 480_000 } = {}) {
  const deadline = Date.now() + patience;
  for (;;) {
    try {
      await new Promise((ready, refuse) => {
        server.once("error", refuse);
        server.listen(port, "127.0.0.1", () => {
          server.off("error", refuse);
          ready();
        });
      });
      return;
    } catch (error) {
      if (error.code !== "EADDRINUSE" || port === 0 || Date.now() > deadline) throw error;
      await new Promise((later) => setTimeout(later, 250));
    }
  }
}

function publicUser(user) {
  const shown = {
    id: user.id,
    username: user.username,
    role: user.role,
    maxProjects: user.maxProjects,
    maxStorageBytes: user.maxStorageBytes,
    active: user.active,
    createdAt: user.createdAt,
    loginLockedUntil: user.loginLockedUntil,
    expiresAt: user.expiresAt,
  };
  if (user.usedStorageBytes !== undefined) shown.usedStorageBytes = user.usedStorageBytes;
  return shown;
}

const summaryOf = (project) => ({ id: project.id, name: project.name, revision: project.revision, updatedAt: project.updatedAt });

const isIp = (text) =>
  typeof text === "string" &&
  (/^(25[0-5]|2[0-4]\d|1?\d?\d)(\.(25[0-5]|2[0-4]\d|1?\d?\d)){3}$/.test(text) || (/^[0-9a-f:]+$/i.test(text) && text.includes(":")));

/**
 * Starts the service on 127.0.0.1 and a free port (or `port`). `hosts` are
 * the names the certificate holds. `clock` gives the service's time in epoch
 * seconds (the system's by default; a fixed one lets two fakes answer alike).
 * Returns the service's state and controls.
 */
export async function startAccountService({
  hosts = ["localhost"],
  port = 0,
  timeZone = "Asia/Shanghai",
  certificate = makeCertificate(hosts),
  clock = systemSeconds,
} = {}) {
  const now = clock;
  const users = new Map();
  const tokens = new Map();
  const projects = new Map();
  const libraries = new Map();
  const history = [];
  const faults = new Map();
  const requests = [];
  let historyId = 0;

  function addUser({ username, password, role = "user", active = true, maxProjects = null, maxStorageBytes = null, expiresAt = null, firstLogin = false }) {
    const user = {
      id: randomUUID(),
      username,
      password,
      role,
      active,
      maxProjects,
      maxStorageBytes,
      createdAt: now(),
      loginLockedUntil: null,
      expiresAt,
      firstLogin,
      ipAllowlist: [],
    };
    users.set(user.id, user);
    return user;
  }

  const byName = (username) => [...users.values()].find((user) => user.username === username);

  function record(username, ip, result) {
    historyId += 1;
    history.push({ id: historyId, username, ip, occurredAt: now(), result });
  }

  function signedIn(headers) {
    const match = /^Bearer ([0-9a-f]{64})$/.exec(headers.authorization ?? "");
    const user = match ? users.get(tokens.get(match[1])) : undefined;
    if (!user || !user.active) throw new Refusal(401, "UNAUTHORIZED", messages.credentials);
    return { user, token: match[1] };
  }

  function admin(headers) {
    const { user } = signedIn(headers);
    if (user.role !== "admin") throw new Refusal(403, "FORBIDDEN", messages.adminOnly);
    return user;
  }

  /** The signed-in account when it is the given one or an administrator. */
  function selfOrAdmin(headers, id) {
    const { user } = signedIn(headers);
    if (user.role !== "admin" && user.id !== id) throw new Refusal(403, "FORBIDDEN", messages.adminOnly);
    return user;
  }

  const libraryOf = (userId) => libraries.get(userId) ?? { revision: 0, folders: [], files: [] };

  function projectOf(user, id) {
    const project = projects.get(id);
    if (!project || project.ownerId !== user.id) throw new Refusal(404, "PROJECT_NOT_FOUND", messages.projectMissing);
    return project;
  }

  function projectName(document) {
    if (document === null || typeof document !== "object" || document.format !== "vellicor") {
      throw new Refusal(422, "INVALID_PROJECT", messages.notProject);
    }
    const name = typeof document.name === "string" ? document.name.trim() : "";
    if (name === "" || name.length > 200) throw new Refusal(422, "INVALID_PROJECT_NAME", messages.projectName);
    return name;
  }

  function userFields(target, body, creating) {
    if ("username" in body) {
      if (typeof body.username !== "string" || body.username.trim() === "") throw new Refusal(422, "INVALID_INPUT", messages.notFound);
      const other = byName(body.username);
      if (other && other !== target) throw new Refusal(409, "USERNAME_TAKEN", messages.usernameTaken);
      target.username = body.username;
    }
    if ("password" in body) target.password = body.password;
    for (const key of ["maxProjects", "maxStorageBytes", "expiresAt"]) if (key in body) target[key] = body[key];
    if ("role" in body) target.role = body.role === "admin" ? "admin" : "user";
    if ("active" in body) target.active = body.active === true;
    if (creating && target.expiresAt === null && !("expiresAt" in body)) target.expiresAt = now() + 365 * 86400;
  }

  const routes = [
    ["POST", /^login$/, (request) => {
      const { username, password } = request.body ?? {};
      const user = byName(username);
      if (!user || user.password !== password) {
        record(String(username ?? ""), request.ip, "invalid_credentials");
        throw new Refusal(401, "INVALID_CREDENTIALS", messages.credentials);
      }
      if (!user.active) {
        record(user.username, request.ip, "disabled");
        throw new Refusal(403, "ACCOUNT_DISABLED", messages.disabled);
      }
      record(user.username, request.ip, "success");
      const token = randomBytes(32).toString("hex");
      tokens.set(token, user.id);
      const firstLogin = user.firstLogin;
      user.firstLogin = false;
      return [200, { user: publicUser(user), token, firstLogin }];
    }],
    ["GET", /^session$/, (request) => [200, { ...publicUser(signedIn(request.headers).user), timeZone }]],
    ["DELETE", /^session$/, (request) => {
      tokens.delete(signedIn(request.headers).token);
      return [204];
    }],
    ["PUT", /^session\/password$/, (request) => {
      const { user, token } = signedIn(request.headers);
      const { currentPassword, newPassword } = request.body ?? {};
      if (currentPassword !== user.password) throw new Refusal(403, "WRONG_PASSWORD", messages.wrongPassword);
      if (newPassword === currentPassword) throw new Refusal(422, "SAME_PASSWORD", messages.samePassword);
      user.password = newPassword;
      for (const [other, id] of tokens) if (id === user.id) tokens.delete(other);
      void token;
      const renewed = randomBytes(32).toString("hex");
      tokens.set(renewed, user.id);
      return [200, { user: publicUser(user), token: renewed }];
    }],
    ["GET", /^projects$/, (request) => {
      const { user } = signedIn(request.headers);
      const list = [...projects.values()].filter((project) => project.ownerId === user.id).sort((a, b) => b.updatedAt - a.updatedAt);
      return [200, list.map(summaryOf)];
    }],
    ["GET", /^projects\/([^/]+)$/, (request, id) => {
      const project = projectOf(signedIn(request.headers).user, id);
      return [200, { project: summaryOf(project), document: project.document }];
    }],
    ["POST", /^projects$/, (request) => {
      const { user } = signedIn(request.headers);
      const body = request.body ?? {};
      if ("revision" in body) throw new Refusal(400, "REVISION_NOT_ALLOWED", messages.noRevisionOnCreate);
      const name = projectName(body.document);
      const owned = [...projects.values()].filter((project) => project.ownerId === user.id).length;
      if (user.maxProjects !== null && owned >= user.maxProjects) throw new Refusal(403, "PROJECT_LIMIT", messages.projectLimit);
      const project = { id: randomUUID(), ownerId: user.id, name, revision: 1, updatedAt: now(), document: { ...body.document, name } };
      projects.set(project.id, project);
      return [201, summaryOf(project)];
    }],
    ["PUT", /^projects\/([^/]+)$/, (request, id) => {
      const project = projectOf(signedIn(request.headers).user, id);
      const body = request.body ?? {};
      if (!Number.isInteger(body.revision) || body.revision < 1) throw new Refusal(400, "REVISION_REQUIRED", messages.revisionRequired);
      if (body.revision !== project.revision) throw new Refusal(409, "PROJECT_CONFLICT", messages.projectStale);
      const name = projectName(body.document);
      Object.assign(project, { name, revision: project.revision + 1, updatedAt: now(), document: { ...body.document, name } });
      return [200, summaryOf(project)];
    }],
    ["DELETE", /^projects\/([^/]+)$/, (request, id) => {
      const project = projectOf(signedIn(request.headers).user, id);
      if (Number(request.query.get("revision")) !== project.revision) throw new Refusal(409, "PROJECT_CONFLICT", messages.projectStale);
      projects.delete(id);
      return [204];
    }],
    ["GET", /^library\/saved$/, (request) => [200, libraryOf(signedIn(request.headers).user.id)]],
    ["PUT", /^library\/saved$/, (request) => {
      const { user } = signedIn(request.headers);
      const body = request.body ?? {};
      const current = libraryOf(user.id);
      if (!Array.isArray(body.folders) || !Array.isArray(body.files)) throw new Refusal(422, "INVALID_LIBRARY", messages.libraryInvalid);
      if (body.revision !== current.revision) throw new Refusal(409, "LIBRARY_CONFLICT", messages.libraryStale);
      const next = { revision: current.revision + 1, folders: body.folders, files: body.files.map(({ path, contents }) => ({ path, contents })) };
      libraries.set(user.id, next);
      return [200, next];
    }],
    ["GET", /^admin\/users\/directory$/, (request) => {
      admin(request.headers);
      return [200, { users: [...users.values()].map(publicUser), serverTime: now(), timeZone }];
    }],
    ["POST", /^admin\/users\/batch$/, (request) => {
      admin(request.headers);
      const list = Array.isArray(request.body?.users) ? request.body.users : [];
      const created = [];
      const errors = [];
      list.forEach((entry, index) => {
        try {
          if (byName(entry.username)) throw new Refusal(409, "USERNAME_TAKEN", messages.usernameTaken);
          const user = addUser({ username: entry.username, password: entry.password });
          userFields(user, entry, true);
          created.push(publicUser(user));
        } catch (error) {
          errors.push({ index, code: error.code ?? "INVALID_INPUT", message: error.message });
        }
      });
      return [200, { users: created, errors }];
    }],
    ["PUT", /^admin\/users\/batch-settings$/, (request) => {
      const self = admin(request.headers);
      const { userIds = [], active, ipAllowlist } = request.body ?? {};
      const chosen = userIds.map((id) => users.get(id));
      if (chosen.some((user) => !user)) throw new Refusal(404, "USER_NOT_FOUND", messages.userMissing);
      if (active === false && chosen.includes(self)) throw new Refusal(409, "SELF_DISABLE", "管理员不能禁用自己的账号。");
      for (const user of chosen) {
        if (typeof active === "boolean") user.active = active;
        if (Array.isArray(ipAllowlist)) user.ipAllowlist = [...ipAllowlist];
      }
      return [200, chosen.map(publicUser)];
    }],
    ["POST", /^admin\/users$/, (request) => {
      admin(request.headers);
      const body = request.body ?? {};
      if (byName(body.username)) throw new Refusal(409, "USERNAME_TAKEN", messages.usernameTaken);
      const user = addUser({ username: body.username, password: body.password });
      userFields(user, body, true);
      return [201, publicUser(user)];
    }],
    ["PUT", /^admin\/users\/([^/]+)$/, (request, id) => {
      admin(request.headers);
      const user = users.get(id);
      if (!user) throw new Refusal(404, "USER_NOT_FOUND", messages.userMissing);
      userFields(user, request.body ?? {}, false);
      return [200, publicUser(user)];
    }],
    ["DELETE", /^admin\/users\/([^/]+)$/, (request, id) => {
      const self = admin(request.headers);
      if (id === self.id) throw new Refusal(409, "SELF_DELETE", messages.deleteSelf);
      if (!users.delete(id)) throw new Refusal(404, "USER_NOT_FOUND", messages.userMissing);
      for (const [key, project] of projects) if (project.ownerId === id) projects.delete(key);
      for (const [token, owner] of tokens) if (owner === id) tokens.delete(token);
      return [204];
    }],
    ["GET", /^login-history$/, (request) => {
      // A regular account sees its own attempts only; an administrator sees all.
      const { user: reader } = signedIn(request.headers);
      const query = request.query;
      const pageSize = query.has("pageSize") ? Number(query.get("pageSize")) : 200;
      if (!Number.isInteger(pageSize) || pageSize < 1 || pageSize > 200) throw new Refusal(422, "INVALID_PAGE_SIZE", messages.pageSize);
      const result = query.get("result");
      if (result !== null && !loginResults.has(result)) throw new Refusal(422, "INVALID_RESULT", messages.resultFilter);
      const before = query.has("before") ? Number(query.get("before")) : Infinity;
      const from = query.has("from") ? Number(query.get("from")) : -Infinity;
      const to = query.has("to") ? Number(query.get("to")) : Infinity;
      const matching = history
        .filter((entry) => entry.id < before)
        .filter((entry) => reader.role === "admin" || entry.username === reader.username)
        .filter((entry) => !query.has("username") || entry.username === query.get("username"))
        .filter((entry) => !query.has("ip") || entry.ip === query.get("ip"))
        .filter((entry) => result === null || entry.result === result)
        .filter((entry) => entry.occurredAt >= from && entry.occurredAt <= to)
        .sort((a, b) => b.id - a.id);
      const entries = matching.slice(0, pageSize);
      const nextBefore = matching.length > pageSize ? entries.at(-1).id : null;
      return [200, { entries, nextBefore, timeZone }];
    }],
    ["GET", /^users\/([^/]+)\/ip-allowlist$/, (request, id) => {
      selfOrAdmin(request.headers, id);
      const user = users.get(id);
      if (!user) throw new Refusal(404, "USER_NOT_FOUND", messages.userMissing);
      return [200, { ips: user.ipAllowlist }];
    }],
    ["PUT", /^users\/([^/]+)\/ip-allowlist$/, (request, id) => {
      selfOrAdmin(request.headers, id);
      const user = users.get(id);
      if (!user) throw new Refusal(404, "USER_NOT_FOUND", messages.userMissing);
      const ips = request.body?.ips;
      if (!Array.isArray(ips) || !ips.every(isIp)) throw new Refusal(422, "INVALID_IP", messages.ipInvalid);
      if (ips.length > 64) throw new Refusal(422, "TOO_MANY_IPS", messages.ipLimit);
      user.ipAllowlist = [...ips];
      return [204];
    }],
  ];

  /** The fault key of a request: its method and route with ids as ":id", e.g. "GET projects/:id". */
  function faultKey(method, route) {
    const generic = route.replace(/^(projects|admin\/users|users)\/(?!directory$|batch$|batch-settings$)[^/]+/, "$1/:id");
    return `${method} ${generic}`;
  }

  function send(response, cors, status, body, extra = {}) {
    if (body === undefined) {
      response.writeHead(status, { ...cors, ...extra });
      response.end();
    } else if (typeof body === "string") {
      response.writeHead(status, { ...cors, "Content-Type": "text/html; charset=utf-8", ...extra });
      response.end(body);
    } else {
      response.writeHead(status, { ...cors, "Content-Type": "application/json", ...extra });
      response.end(JSON.stringify(body));
    }
  }

  async function answer(request, response) {
    const chunks = [];
    for await (const chunk of request) chunks.push(chunk);
    const text = Buffer.concat(chunks).toString("utf8");
    const { method, headers } = request;
    const cors = { "Access-Control-Allow-Origin": headers.origin ?? "*", "Access-Control-Expose-Headers": "Retry-After", Vary: "Origin" };
    if (method === "OPTIONS") {
      response.writeHead(204, {
        ...cors,
        "Access-Control-Allow-Methods": "GET, POST, PUT, DELETE",
        "Access-Control-Allow-Headers": "Authorization, Content-Type, Accept",
        "Access-Control-Max-Age": "0",
      });
      response.end();
      return;
    }
    const url = new URL(request.url, "https://service.invalid");
    const route = url.pathname.startsWith("/api/") ? url.pathname.slice(5) : null;
    requests.push({ method, path: url.pathname + url.search, authorization: headers.authorization ?? null, body: text });
    const key = route === null ? "" : faultKey(method, route);
    const fault = faults.get(key);
    if (fault) {
      if (fault.once) faults.delete(key);
      if (fault.delay) await new Promise((done) => setTimeout(done, fault.delay));
      if (fault.status !== undefined) {
        const body = fault.html ? `<!doctype html><title>${fault.status}</title><h1>Bad gateway</h1>` : fault.body;
        send(response, cors, fault.status, body, fault.retryAfter ? { "Retry-After": fault.retryAfter } : {});
        return;
      }
    }
    try {
      if (route === null) throw new Refusal(404, "NOT_FOUND", messages.notFound);
      let body;
      try {
        body = text === "" ? undefined : JSON.parse(text);
      } catch {
        throw new Refusal(400, "INVALID_JSON", messages.notFound);
      }
      const path = route.split("?")[0];
      for (const [routeMethod, pattern, handle] of routes) {
        const match = routeMethod === method ? pattern.exec(path) : null;
        if (!match) continue;
        const ids = match.slice(1).map((part) => decodeURIComponent(part));
        const [status, reply] = handle({ headers, body, query: url.searchParams, ip: request.socket.remoteAddress ?? "" }, ...ids);
        send(response, cors, status, reply);
        return;
      }
      throw new Refusal(404, "NOT_FOUND", messages.notFound);
    } catch (error) {
      if (!(error instanceof Refusal)) {
        send(response, cors, 500, { code: "INTERNAL", message: "服务端无法完成请求。" });
        return;
      }
      send(response, cors, error.status, { code: error.code, message: error.message });
    }
  }

  const server = createServer({ key: certificate.key, cert: certificate.cert }, (request, response) => {
    answer(request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    });
  });
  await listenWhenFree(server, port);

  return {
    port: server.address().port,
    pin: certificate.pin,
    certFile: certificate.certFile,
    users,
    tokens,
    projects,
    libraries,
    history,
    requests,
    addUser,
    /**
     * Makes requests of one route fail: `key` is the method and route with
     * ids as ":id" ("GET projects", "PUT projects/:id", "GET library/saved").
     * `status` with `body` (an object, a text, or nothing), or `html` for an
     * HTML error page; `delay` in ms before the answer; `once` for the next
     * request only. A delay without a status answers normally afterwards.
     */
    fault(key, spec) {
      faults.set(key, spec);
    },
    clearFaults() {
      faults.clear();
    },
    async close() {
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
      if (certificate.folder) rmSync(certificate.folder, { recursive: true, force: true });
    },
  };
}
