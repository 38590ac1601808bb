// One virtualised table of accounts: fixed-height rows, only those near the
// viewport rendered. It shows and reports; the page makes every change.
import { memo, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Ban, CheckCircle2, Pencil, ShieldCheck, Trash2 } from "lucide-react";
import { IconButton } from "../../canvas/widgets";
import { createDateTimeFormat, translate, useLanguage } from "../../shell/i18n";
import type { CloudUser } from "../schemas";
import type { DirectoryClock } from "./directoryReload";
import { formatCount } from "./storageText";
import { StorageUsage } from "./StorageUsage";
import { isExpired, isLocked } from "./userOrder";

export const userRowHeight = 84;
export const userRowOverscan = 5;
export const initialViewportHeight = 420;

export interface UserTableProps {
  users: readonly CloudUser[];
  ownId: string;
  disabled: boolean;
  selected: ReadonlySet<string>;
  label: string;
  clock: DirectoryClock;
  onSelect: (id: string, checked: boolean) => void;
  onEdit: (user: CloudUser) => void;
  onToggleActive: (user: CloudUser) => void;
  onAllowlist: (user: CloudUser) => void;
  onDelete: (user: CloudUser) => void;
}

/** The rows to render: the visible ones and the overscan on each side. */
export function visibleRowRange(count: number, scrollTop: number, height: number): [number, number] {
  const first = Math.min(Math.floor(scrollTop / userRowHeight), Math.max(0, count - 1));
  return [Math.max(0, first - userRowOverscan), Math.min(count, first + Math.ceil(height / userRowHeight) + userRowOverscan)];
}

const isoOf = (seconds: number) => new Date(seconds * 1000).toISOString();

export function UserTable(props: UserTableProps) {
  const { users, clock, label } = props;
  const language = useLanguage();
  const viewport = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: initialViewportHeight });

  useLayoutEffect(() => {
    const element = viewport.current;
    if (!element) return;
    const measure = () => setView({ top: element.scrollTop, height: element.clientHeight });
    measure();
    element.addEventListener("scroll", measure, { passive: true });
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : undefined;
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", measure);
      observer?.disconnect();
    };
  }, []);

  const formats = useMemo(
    () => ({
      created: createDateTimeFormat(clock.timeZone, { year: "numeric", month: "2-digit", day: "2-digit" }),
      moment: createDateTimeFormat(clock.timeZone, { dateStyle: "short", timeStyle: "medium" }),
    }),
    // The formatters follow the language as well as the zone.
    [clock.timeZone, language],
  );

  const [start, end] = visibleRowRange(users.length, view.top, view.height);
  const rows = [];
  for (let index = start; index < end; index++) {
    rows.push(<UserRow key={users[index].id} {...props} user={users[index]} index={index} formats={formats} />);
  }
  return (
    <div className="admin-user-table">
      <div className="admin-user-grid admin-user-heading" aria-hidden="true">
        <span />
        <span>{translate("用户名")}</span>
        <span className="admin-created-cell">{translate("创建日期")}</span>
        <span className="admin-expiry-heading">{translate("过期时间")}</span>
        <span>{translate("项目上限")}</span>
        <span>{translate("云端项目容量")}</span>
        <span>{translate("操作")}</span>
      </div>
      <div ref={viewport} className="admin-user-viewport" tabIndex={0} role="region" aria-label={label}>
        <div className="admin-user-list" role="list" aria-label={label} style={{ height: users.length * userRowHeight }}>
          {rows}
        </div>
      </div>
    </div>
  );
}

interface RowProps extends UserTableProps {
  user: CloudUser;
  index: number;
  formats: { created: Intl.DateTimeFormat; moment: Intl.DateTimeFormat };
}

/** A row renders again only when its own inputs change, not on every scroll step. */
const UserRow = memo(function UserRow({ user, index, users, ownId, disabled, selected, clock, formats, onSelect, onEdit, onToggleActive, onAllowlist, onDelete }: RowProps) {
  const own = user.id === ownId;
  const chosen = selected.has(user.id);
  const expired = isExpired(user, clock.serverTime);
  const created = user.createdAt === null ? translate("未知") : formats.created.format(user.createdAt * 1000);
  const selection = selected.size;
  const toggleLabel =
    selection > 0
      ? translate(user.active ? "禁用所选账号（{0}）" : "激活所选账号（{0}）", selection)
      : translate(user.active ? "禁用账号 {0}" : "激活账号 {0}", user.username);
  return (
    <div
      role="listitem"
      aria-posinset={index + 1}
      aria-setsize={users.length}
      className={chosen ? "admin-user-grid admin-user-row admin-user-selected" : "admin-user-grid admin-user-row"}
      style={{ position: "absolute", top: index * userRowHeight, height: userRowHeight, left: 0, right: 0 }}
    >
      <div className="admin-select-cell">
        {!own && (
          <input
            type="checkbox"
            aria-label={translate("选择账号 {0}", user.username)}
            checked={chosen}
            disabled={disabled}
            onChange={(event) => onSelect(user.id, event.currentTarget.checked)}
          />
        )}
      </div>
      <div className="admin-identity">
        <strong title={user.username}>{user.username}</strong>
        <span className="admin-user-states">
          {user.active ? (
            <span className="admin-user-active">{translate("已激活")}</span>
          ) : (
            <span className="admin-user-disabled">{translate("已禁用")}</span>
          )}
          {isLocked(user, clock.serverTime) && (
            <span className="admin-user-lock" title={translate("登录锁定至 {0}", formats.moment.format(user.loginLockedUntil! * 1000))}>
              {translate("临时锁定")}
            </span>
          )}
        </span>
        <span className="admin-created-compact" title={translate("创建日期")}>
          {created}
        </span>
      </div>
      <div className="admin-created-cell">{created}</div>
      <div className={expired ? "admin-expiry-cell admin-expiry-expired" : "admin-expiry-cell"}>
        <span className="admin-expiry-compact-label">{translate("过期时间")}</span>
        {user.expiresAt === null ? (
          <span>{translate("未知")}</span>
        ) : (
          <time dateTime={isoOf(user.expiresAt)}>{formats.moment.format(user.expiresAt * 1000)}</time>
        )}
        {expired && <span className="admin-user-expired">{translate("已过期")}</span>}
      </div>
      <div className="admin-projects-cell">{user.maxProjects === null ? translate("不限") : formatCount(user.maxProjects)}</div>
      <div className="admin-storage-cell">
        <StorageUsage user={user} />
      </div>
      <div className="admin-row-actions">
        <IconButton icon={Pencil} label={translate("编辑用户 {0}", user.username)} disabled={disabled} onClick={() => onEdit(user)} />
        {!own && (
          <>
            <IconButton icon={user.active ? Ban : CheckCircle2} label={toggleLabel} disabled={disabled} onClick={() => onToggleActive(user)} />
            <IconButton icon={ShieldCheck} label={translate("设置账号 {0} 的 IP 白名单", user.username)} disabled={disabled} onClick={() => onAllowlist(user)} />
            <IconButton icon={Trash2} className="cloud-delete" label={translate("删除用户 {0}", user.username)} disabled={disabled} onClick={() => onDelete(user)} />
          </>
        )}
      </div>
    </div>
  );
});
