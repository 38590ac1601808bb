// The full-window account page: the signed-in account, its password and
// allowlist, its sign-in history, and for administrators the user directory.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ArrowLeft, KeyRound, RefreshCw, Search, ShieldCheck } from "lucide-react";
import { IconButton } from "../../canvas/widgets";
import { createDateTimeFormat, translate, translateMessage, useLanguage } from "../../shell/i18n";
import type { CloudSession, CloudUser, SessionInfo } from "../schemas";
import { AdminDialog } from "./AdminDialog";
import { failureMessage, useAccountClient } from "./accountPageClient";
import { scheduleDirectoryReload, failedLoadRetryDelay, type DirectoryClock } from "./directoryReload";
import { IpAllowlistForm } from "./IpAllowlistForm";
import { LoginHistoryView } from "./LoginHistoryView";
import { PasswordForm } from "./PasswordForm";
import { StorageUsage } from "./StorageUsage";
import { UserForm } from "./UserForm";
import { UserImportForm } from "./UserImportForm";
import { UserTable } from "./UserTable";
import { editChanges, listedNewUser, mergeUser, newUserOf, type UserFormValues } from "./userFormValues";
import { createNameCollator, filterAndSortUsers, userSortKeys, type UserSortKey } from "./userOrder";
import "./account.css";

export interface ManagementPageProps {
  session: CloudSession;
  startWithPassword: boolean;
  dirtyCloudProject: boolean;
  onBack: () => void;
  onSessionRenewed: (session: CloudSession) => Promise<void>;
  onAccountChange: (user: CloudUser, passwordChanged: boolean) => void;
}

type Dialog =
  | { kind: "password" }
  | { kind: "add" }
  | { kind: "batch" }
  | { kind: "edit"; user: CloudUser }
  | { kind: "delete"; user: CloudUser }
  | { kind: "allowlist"; user: CloudUser }
  | { kind: "batchAllowlist"; userIds: string[] };

interface Notice {
  text: string;
  error: boolean;
}

const dialogTitles: Record<Dialog["kind"], string> = {
  add: "添加用户",
  batch: "批量添加用户",
  edit: "编辑用户",
  delete: "删除用户",
  password: "更改密码",
  allowlist: "IP 白名单",
  batchAllowlist: "批量设置 IP 白名单",
};

export const passwordMismatchMessage = "两次输入的新密码不一致。";

function NoticeLine({ notice, className }: { notice: Notice | undefined; className: string }) {
  if (!notice) return null;
  return notice.error ? (
    <p className="cloud-error" role="alert">
      {notice.text}
    </p>
  ) : (
    <p className={className} role="status">
      {notice.text}
    </p>
  );
}

export function ManagementPage({ session, startWithPassword, dirtyCloudProject, onBack, onSessionRenewed, onAccountChange }: ManagementPageProps) {
  const language = useLanguage();
  const client = useAccountClient();
  const admin = session.user.role === "admin";
  const ownId = session.user.id;
  const title = useRef<HTMLHeadingElement>(null);

  const [info, setInfo] = useState<SessionInfo | "failed" | undefined>(undefined);
  const [users, setUsers] = useState<CloudUser[]>([]);
  const [clock, setClock] = useState<DirectoryClock | undefined>(undefined);
  const [usersLoading, setUsersLoading] = useState(admin);
  const [reloadCount, setReloadCount] = useState(0);
  const [retryAt, setRetryAt] = useState(0);
  const [search, setSearch] = useState("");
  const [sortKey, setSortKey] = useState<UserSortKey>("nameAsc");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [tab, setTab] = useState<"users" | "history">("users");
  const [dialog, setDialogState] = useState<Dialog | undefined>(startWithPassword ? { kind: "password" } : undefined);
  const [busy, setBusy] = useState(false);
  const [pageNotice, setPageNotice] = useState<Notice | undefined>(undefined);
  const [dialogNotice, setDialogNotice] = useState<Notice | undefined>(undefined);

  useEffect(() => title.current?.focus(), []);

  useEffect(() => {
    let current = true;
    setInfo(undefined);
    client.fetchSession(session).then(
      (reply) => current && setInfo(reply),
      () => current && setInfo("failed"),
    );
    return () => {
      current = false;
    };
  }, [client, session]);

  useEffect(() => {
    if (!admin || tab !== "users") return;
    let current = true;
    setUsersLoading(true);
    client
      .fetchUserDirectory(session)
      .then(
        (directory) => {
          if (!current) return;
          setRetryAt(0);
          setClock({ serverTime: directory.serverTime, timeZone: directory.timeZone, receivedAt: performance.now() });
          setUsers(directory.users);
          const present = new Set(directory.users.map((user) => user.id));
          setSelected((old) => new Set([...old].filter((id) => present.has(id))));
        },
        (error: unknown) => {
          if (!current) return;
          setRetryAt(performance.now() + failedLoadRetryDelay);
          setPageNotice({ text: translateMessage(failureMessage(error)), error: true });
        },
      )
      .finally(() => {
        if (current) setUsersLoading(false);
      });
    return () => {
      current = false;
    };
  }, [admin, client, session, tab, reloadCount]);

  const reload = useCallback(() => {
    setUsersLoading(true);
    setReloadCount((count) => count + 1);
  }, []);

  useEffect(() => {
    if (!admin || tab !== "users" || !clock || usersLoading || busy) return;
    return scheduleDirectoryReload(users, clock, retryAt, performance.now(), reload);
  }, [admin, tab, clock, users, usersLoading, busy, retryAt, reload]);

  const account: CloudUser = info && info !== "failed" ? info : session.user;
  const zoneFormat = createDateTimeFormat(clock?.timeZone ?? (info && info !== "failed" ? info.timeZone : undefined) ?? "UTC", {
    dateStyle: "medium",
    timeStyle: "medium",
  });
  const zone = zoneFormat.resolvedOptions().timeZone;

  const collator = useMemo(() => createNameCollator(language), [language]);
  const serverTime = clock?.serverTime ?? 0;
  const matching = useMemo(() => filterAndSortUsers(users, search, sortKey, collator, serverTime), [users, search, sortKey, collator, serverTime]);
  const groups = useMemo(
    () => ({ admin: matching.filter((user) => user.role === "admin"), user: matching.filter((user) => user.role === "user") }),
    [matching],
  );

  const setDialog = (next: Dialog | undefined) => {
    setDialogNotice(undefined);
    setDialogState(next);
  };

  const runAction = (action: () => Promise<void>, target: "dialog" | "page" = "dialog") => {
    const setNotice = target === "dialog" ? setDialogNotice : setPageNotice;
    setBusy(true);
    setNotice(undefined);
    action()
      .catch((error: unknown) => setNotice({ text: translateMessage(failureMessage(error)), error: true }))
      .finally(() => setBusy(false));
  };

  const replaceUsers = (replies: CloudUser[]) => {
    const byId = new Map(replies.map((reply) => [reply.id, reply]));
    setUsers((old) => old.map((user) => (byId.has(user.id) ? mergeUser(user, byId.get(user.id)!) : user)));
  };

  const ownReply = (reply: CloudUser, passwordChanged: boolean) => {
    if (reply.id !== ownId) return;
    setInfo((old) => (old && old !== "failed" ? { ...old, ...reply } : old));
    onAccountChange(reply, passwordChanged);
  };

  const submitPassword = (currentPassword: string, newPassword: string, confirmation: string) =>
    runAction(async () => {
      if (newPassword !== confirmation) throw new Error(passwordMismatchMessage);
      const renewed = await client.changePassword(session, currentPassword, newPassword);
      await onSessionRenewed(renewed);
      setPageNotice({ text: translate("密码已更改。"), error: false });
      setDialog(undefined);
    });

  const submitUser = (values: UserFormValues, user: CloudUser | undefined) =>
    runAction(async () => {
      if (user) {
        const reply = await client.updateUser(session, user.id, editChanges(values, user, ownId, zone));
        replaceUsers([reply]);
        setPageNotice({ text: translate("已更新用户。"), error: false });
        setDialog(undefined);
        ownReply(reply, values.password !== "");
      } else {
        const reply = await client.createUser(session, newUserOf(values, zone));
        setUsers((old) => [...old, listedNewUser(reply)]);
        setPageNotice({ text: translate("已添加用户「{0}」。", reply.username), error: false });
        setDialog(undefined);
        ownReply(reply, values.password !== "");
      }
    });

  const toggleActive = (user: CloudUser) =>
    runAction(async () => {
      const active = !user.active;
      if (selected.size > 0) {
        const replies = await client.updateUsersSettings(session, [...selected], { active });
        replaceUsers(replies);
        setPageNotice({ text: translate(active ? "已激活 {0} 个账号。" : "已禁用 {0} 个账号。", replies.length), error: false });
      } else {
        const reply = await client.updateUser(session, user.id, { active });
        replaceUsers([reply]);
        setPageNotice({ text: translate(active ? "已激活账号「{0}」。" : "已禁用账号「{0}」。", user.username), error: false });
      }
    }, "page");

  const confirmDelete = (user: CloudUser) =>
    runAction(async () => {
      await client.deleteUser(session, user.id);
      setUsers((old) => old.filter((entry) => entry.id !== user.id));
      setSelected((old) => new Set([...old].filter((id) => id !== user.id)));
      setPageNotice({ text: translate("已删除用户「{0}」。", user.username), error: false });
      setDialog(undefined);
    });

  const saveAllowlist = (ips: string[], target: Dialog) =>
    runAction(async () => {
      if (target.kind === "batchAllowlist") await client.updateUsersSettings(session, target.userIds, { ipAllowlist: ips });
      else if (target.kind === "allowlist") await client.saveIpAllowlist(session, target.user.id, ips);
      setPageNotice({ text: translate("IP 白名单已保存。"), error: false });
      setDialog(undefined);
    });

  const controlsOff = usersLoading || busy;
  const tableProps = {
    ownId,
    disabled: busy,
    selected,
    onSelect: (id: string, checked: boolean) =>
      setSelected((old) => {
        const next = new Set(old);
        if (checked) next.add(id);
        else next.delete(id);
        return next;
      }),
    onEdit: (user: CloudUser) => setDialog({ kind: "edit", user }),
    onToggleActive: toggleActive,
    onAllowlist: (user: CloudUser) => setDialog({ kind: "allowlist", user }),
    onDelete: (user: CloudUser) => setDialog({ kind: "delete", user }),
  };

  return (
    <main className="management-page" aria-labelledby="management-title">
      <header className="management-header">
        <IconButton icon={ArrowLeft} label={translate("返回编辑器")} disabled={busy} onClick={onBack}>
          <span>{translate("返回编辑器")}</span>
        </IconButton>
        <h1 id="management-title" ref={title} tabIndex={-1}>
          {translate("管理")}
        </h1>
      </header>
      <div className="management-content">
        <section className="management-account">
          <div>
            <h2>{translate("当前账号")}</h2>
            <p>
              <strong>{account.username}</strong> {account.role === "admin" && <span>{translate("管理员")}</span>}
            </p>
            <p className="management-account-expiry">
              {translate("账号过期时间")}{" "}
              {account.expiresAt === null ? translate("未知") : translate("{0}（{1}）", zoneFormat.format(account.expiresAt * 1000), zone)}
            </p>
          </div>
          <div className="management-account-actions">
            <IconButton icon={KeyRound} label={translate("更改密码")} disabled={busy} onClick={() => setDialog({ kind: "password" })}>
              <span>{translate("更改密码")}</span>
            </IconButton>
            <IconButton icon={ShieldCheck} label={translate("IP 白名单")} disabled={busy} onClick={() => setDialog({ kind: "allowlist", user: account })}>
              <span>{translate("IP 白名单")}</span>
            </IconButton>
          </div>
        </section>

        {!admin && (
          <section className="management-storage">
            <h2>{translate("云端项目容量")}</h2>
            {info === undefined ? <p className="admin-status">{translate("正在读取容量…")}</p> : <StorageUsage user={info === "failed" ? session.user : info} />}
          </section>
        )}

        <NoticeLine notice={pageNotice} className="admin-status" />

        {admin && (
          <nav className="management-views" aria-label={translate("管理")}>
            <button type="button" className="outline-button" aria-pressed={tab === "users"} disabled={busy} onClick={() => setTab("users")}>
              {translate("用户管理")}
            </button>
            <button type="button" className="outline-button" aria-pressed={tab === "history"} disabled={busy} onClick={() => setTab("history")}>
              {translate("登录日志")}
            </button>
          </nav>
        )}

        {(!admin || tab === "history") && <LoginHistoryView session={session} />}

        {admin && tab === "users" && (
          <section className="admin-content" aria-busy={usersLoading} aria-labelledby="admin-users-title">
            <h2 id="admin-users-title">{translate("用户管理")}</h2>
            <div className="admin-toolbar">
              <label className="admin-search">
                <Search size={15} aria-hidden="true" />
                <input
                  type="search"
                  aria-label={translate("搜索用户名")}
                  placeholder={translate("搜索用户名")}
                  value={search}
                  onChange={(event) => setSearch(event.currentTarget.value)}
                />
              </label>
              <label className="admin-sort">
                <span>{translate("排序方式")}</span>
                <select value={sortKey} onChange={(event) => setSortKey(event.currentTarget.value as UserSortKey)}>
                  {userSortKeys.map(([key, label]) => (
                    <option key={key} value={key}>
                      {translate(label)}
                    </option>
                  ))}
                </select>
              </label>
              <span className="admin-count">{usersLoading ? translate("正在读取用户…") : translate("{0} 个用户", matching.length)}</span>
              <div className="admin-toolbar-actions">
                <IconButton
                  icon={RefreshCw}
                  label={translate("刷新")}
                  disabled={controlsOff}
                  onClick={() => {
                    setPageNotice(undefined);
                    reload();
                  }}
                />
                <button type="button" className="outline-button" disabled={controlsOff} onClick={() => setDialog({ kind: "add" })}>
                  {translate("添加用户")}
                </button>
                <button type="button" className="outline-button save-button" disabled={controlsOff} onClick={() => setDialog({ kind: "batch" })}>
                  {translate("批量添加用户")}
                </button>
              </div>
            </div>
            {selected.size > 0 && (
              <div className="admin-selection">
                <span aria-live="polite">{translate("已选 {0} 个账号", selected.size)}</span>
                <IconButton icon={ShieldCheck} label={translate("批量设置 IP 白名单")} disabled={controlsOff} onClick={() => setDialog({ kind: "batchAllowlist", userIds: [...selected] })}>
                  <span>{translate("批量设置 IP 白名单")}</span>
                </IconButton>
                <button type="button" className="outline-button" disabled={controlsOff} onClick={() => setSelected(new Set())}>
                  {translate("清空选择")}
                </button>
              </div>
            )}
            {!usersLoading && matching.length === 0 && <p className="admin-status">{translate("没有匹配的用户。")}</p>}
            {clock &&
              (["admin", "user"] as const).map((role) =>
                groups[role].length === 0 ? null : (
                  <div key={role} className={`admin-user-group admin-user-group-${role}`}>
                    <h3>{translate(role === "admin" ? "管理员" : "普通用户")}</h3>
                    <UserTable
                      key={`${search}\u0000${sortKey}`}
                      {...tableProps}
                      users={groups[role]}
                      clock={clock}
                      label={translate(role === "admin" ? "管理员列表" : "普通用户列表")}
                    />
                  </div>
                ),
              )}
          </section>
        )}
      </div>

      {dialog && (
        <AdminDialog title={translate(dialogTitles[dialog.kind])} busy={busy} resizable={dialog.kind === "batch"} onClose={() => setDialog(undefined)}>
          <NoticeLine notice={dialogNotice} className="admin-status" />
          {dialog.kind === "password" && <PasswordForm busy={busy} onSubmit={submitPassword} />}
          {(dialog.kind === "add" || dialog.kind === "edit") && (
            <UserForm
              user={dialog.kind === "edit" ? dialog.user : undefined}
              ownId={ownId}
              zone={zone}
              dirtyCloudProject={dirtyCloudProject}
              busy={busy}
              onSubmit={(values) => submitUser(values, dialog.kind === "edit" ? dialog.user : undefined)}
            />
          )}
          {dialog.kind === "delete" && (
            <>
              <p>{translate("删除用户「{0}」以及该用户的全部云端项目？", dialog.user.username)}</p>
              <div className="dialog-actions">
                <button type="button" className="outline-button" autoFocus disabled={busy} onClick={() => setDialog(undefined)}>
                  {translate("取消")}
                </button>
                <button type="button" className="outline-button cloud-delete" disabled={busy} onClick={() => confirmDelete(dialog.user)}>
                  {translate("删除")}
                </button>
              </div>
            </>
          )}
          {dialog.kind === "allowlist" && <IpAllowlistForm session={session} user={dialog.user} busy={busy} onSave={(ips) => saveAllowlist(ips, dialog)} />}
          {dialog.kind === "batchAllowlist" && (
            <IpAllowlistForm session={session} count={dialog.userIds.length} busy={busy} onSave={(ips) => saveAllowlist(ips, dialog)} />
          )}
          {dialog.kind === "batch" && (
            <UserImportForm
              session={session}
              busy={busy}
              run={(action) => runAction(action)}
              onCreated={(created) => setUsers((old) => [...old, ...created.map(listedNewUser)])}
              onFinished={(message) => {
                setPageNotice({ text: message, error: false });
                setDialog(undefined);
              }}
              onNotice={setDialogNotice}
            />
          )}
        </AdminDialog>
      )}
    </main>
  );
}
