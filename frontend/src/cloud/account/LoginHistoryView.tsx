// The sign-in history: filtered, paged by cursor, shown in the service's time
// zone or one the user picks (remembered in browser storage).
import { useLayoutEffect, useMemo, useState, type FormEvent } from "react";
import { RefreshCw } from "lucide-react";
import { IconButton } from "../../canvas/widgets";
import { createDateTimeFormat, translate, translateMessage, useLanguage } from "../../shell/i18n";
import { loginHistoryPageSize, loginResults, type CloudSession, type LoginHistoryPage, type LoginHistoryQuery, type LoginResult } from "../schemas";
import { failureMessage, useAccountClient } from "./accountPageClient";
import { formatInZone, otherTimeZones, presetTimeZones, zonedToEpoch } from "./timeZones";

export const loginHistoryZoneKey = "vellicor.loginHistory.timeZone";
export const loginHistoryPageSizes = [50, 100, 200] as const;
export const loginResultLabels: Record<LoginResult, string> = {
  success: "登录成功",
  invalid_credentials: "凭据错误",
  disabled: "账号已禁用",
  locked: "账号临时锁定",
  expired: "账号已过期",
};
export const missingTimeMessage = "所选时间在当前时区不存在，请调整时间范围。";
export const invertedRangeMessage = "开始时间不得晚于结束时间。";

/** A time filter as edited; the timestamp is set once the text has been resolved in a zone. */
export interface TimeField {
  value: string;
  timestamp?: number;
}

type Filters = Pick<LoginHistoryQuery, "username" | "ip" | "result" | "from" | "to">;

interface Query {
  filters: Filters;
  pageSize: number;
  /** Page cursors; the bottom entry (undefined) is the newest page. */
  cursors: (number | undefined)[];
}

interface Form {
  username: string;
  ip: string;
  result: LoginResult | "";
  from: TimeField;
  to: TimeField;
}

const emptyForm: Form = { username: "", ip: "", result: "", from: { value: "" }, to: { value: "" } };

function readStoredZone(known: readonly string[]): string {
  try {
    const stored = window.localStorage.getItem(loginHistoryZoneKey);
    if (stored && ((presetTimeZones as readonly string[]).includes(stored) || known.includes(stored))) return stored;
  } catch {
    // Storage that cannot be read leaves the service's zone in use.
  }
  return "";
}

function storeZone(zone: string): void {
  try {
    if (zone) window.localStorage.setItem(loginHistoryZoneKey, zone);
    else window.localStorage.removeItem(loginHistoryZoneKey);
  } catch {
    // The choice lasts for this view only.
  }
}

function effectiveFormatter(displayZone: string, serviceZone: string | undefined): Intl.DateTimeFormat {
  return createDateTimeFormat(displayZone || serviceZone || "UTC", { dateStyle: "short", timeStyle: "medium" });
}

/** The field's instant in the zone: its timestamp when resolved, else the text read with its kind. */
function resolveField(field: TimeField, zone: string, kind: "from" | "to"): number | undefined {
  if (field.value === "") return undefined;
  return field.timestamp ?? zonedToEpoch(field.value, zone, kind);
}

/** An empty time field is marked, so that the style sheet shows it empty (WebKit draws today's date in it). */
const timeInputClass = (value: string) => (value === "" ? "login-history-time-input empty-time" : "login-history-time-input");

export function LoginHistoryView({ session }: { session: CloudSession }) {
  useLanguage();
  const client = useAccountClient();
  const admin = session.user.role === "admin";
  const others = useMemo(() => otherTimeZones(), []);
  const [displayZone, setDisplayZone] = useState(() => readStoredZone(others));
  const [serviceZone, setServiceZone] = useState<string | undefined>(undefined);
  const [form, setForm] = useState<Form>(emptyForm);
  const [query, setQuery] = useState<Query>({ filters: {}, pageSize: loginHistoryPageSize, cursors: [undefined] });
  const [page, setPage] = useState<LoginHistoryPage | undefined>(undefined);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState("");
  const [formError, setFormError] = useState("");

  const formatter = effectiveFormatter(displayZone, serviceZone);
  const zone = formatter.resolvedOptions().timeZone;
  const zoneKnown = serviceZone !== undefined || displayZone !== "";

  // Before the browser paints a new query's page number, the old page's rows give way to the loading text.
  useLayoutEffect(() => {
    let current = true;
    setLoading(true);
    setLoadError("");
    setPage(undefined);
    client
      .fetchLoginHistory(session, { ...query.filters, pageSize: query.pageSize, before: query.cursors[query.cursors.length - 1] })
      .then(
        (reply) => {
          if (!current) return;
          setServiceZone(reply.timeZone);
          setPage(reply);
        },
        (error: unknown) => {
          if (current) setLoadError(translateMessage(failureMessage(error)));
        },
      )
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [client, session, query]);

  const changeZone = (choice: string) => {
    const nextZone = effectiveFormatter(choice, serviceZone).resolvedOptions().timeZone;
    const convert = (field: TimeField, kind: "from" | "to"): TimeField => {
      const time = resolveField(field, zone, kind);
      return time === undefined ? field : { value: formatInZone(time, nextZone), timestamp: time };
    };
    setForm((old) => ({ ...old, from: convert(old.from, "from"), to: convert(old.to, "to") }));
    setFormError("");
    setDisplayZone(choice);
    storeZone(choice);
  };

  const apply = (event: FormEvent) => {
    event.preventDefault();
    const from = resolveField(form.from, zone, "from");
    const to = resolveField(form.to, zone, "to");
    if ((form.from.value !== "" && from === undefined) || (form.to.value !== "" && to === undefined)) {
      setFormError(missingTimeMessage);
      return;
    }
    if (from !== undefined && to !== undefined && from > to) {
      setFormError(invertedRangeMessage);
      return;
    }
    setFormError("");
    setForm((old) => ({
      ...old,
      from: from === undefined ? old.from : { value: old.from.value, timestamp: from },
      to: to === undefined ? old.to : { value: old.to.value, timestamp: to },
    }));
    setQuery((old) => ({
      ...old,
      cursors: [undefined],
      filters: {
        username: form.username.trim() || undefined,
        ip: form.ip.trim() || undefined,
        result: form.result || undefined,
        from,
        to,
      },
    }));
  };

  const reset = () => {
    setForm(emptyForm);
    setFormError("");
    setQuery((old) => ({ ...old, filters: {}, cursors: [undefined] }));
  };
  const restart = () => setQuery((old) => ({ ...old, cursors: [undefined] }));
  const nextBefore = page?.nextBefore ?? null;
  const entries = page?.entries ?? [];

  return (
    <section className="login-history" aria-label={translate("登录日志")} aria-busy={loading}>
      <div className="login-history-heading">
        <div>
          <h2>{translate("登录日志")}</h2>
          {zoneKnown && <p className="admin-status">{translate(displayZone ? "显示时间（{0}）" : "服务端时间（{0}）", zone)}</p>}
        </div>
        <div className="login-history-view-controls">
          <label>
            <span>{translate("显示时区")}</span>
            <select className="login-history-zone" value={displayZone} onChange={(event) => changeZone(event.currentTarget.value)}>
              <option value="">{translate("使用服务端时区")}</option>
              {presetTimeZones.map((name) => (
                <option key={name} value={name}>
                  {name}
                </option>
              ))}
              {others.length > 0 && (
                <optgroup label={translate("其他时区")}>
                  {others.map((name) => (
                    <option key={name} value={name}>
                      {name}
                    </option>
                  ))}
                </optgroup>
              )}
            </select>
          </label>
          <IconButton icon={RefreshCw} label={translate("刷新登录日志")} onClick={restart} />
        </div>
      </div>

      <form className="login-history-filters" aria-label={translate("筛选登录日志")} onSubmit={apply} noValidate>
        <label>
          <span>{translate("用户名")}</span>
          <input type="search" maxLength={128} value={form.username} onChange={(event) => setForm({ ...form, username: event.currentTarget.value })} />
        </label>
        <label>
          <span>{translate("IP 地址")}</span>
          <input type="text" maxLength={45} spellCheck={false} value={form.ip} onChange={(event) => setForm({ ...form, ip: event.currentTarget.value })} />
        </label>
        <label>
          <span>{translate("登录结果")}</span>
          <select value={form.result} onChange={(event) => setForm({ ...form, result: event.currentTarget.value as LoginResult | "" })}>
            <option value="">{translate("全部结果")}</option>
            {loginResults.map((result) => (
              <option key={result} value={result}>
                {translate(loginResultLabels[result])}
              </option>
            ))}
          </select>
        </label>
        <label>
          <span>{translate("开始时间")}</span>
          <input
            type="datetime-local"
            step={1}
            className={timeInputClass(form.from.value)}
            disabled={!zoneKnown}
            value={form.from.value}
            onChange={(event) => setForm({ ...form, from: { value: event.currentTarget.value } })}
          />
        </label>
        <label>
          <span>{translate("结束时间")}</span>
          <input
            type="datetime-local"
            step={1}
            className={timeInputClass(form.to.value)}
            disabled={!zoneKnown}
            value={form.to.value}
            onChange={(event) => setForm({ ...form, to: { value: event.currentTarget.value } })}
          />
        </label>
        <div className="login-history-filter-actions">
          <button type="submit" className="outline-button save-button" disabled={loading}>
            {translate("应用筛选")}
          </button>
          <button type="button" className="outline-button" disabled={loading} onClick={reset}>
            {translate("重置筛选")}
          </button>
        </div>
        {formError && (
          <p className="cloud-error" role="alert">
            {translate(formError)}
          </p>
        )}
      </form>

      <div className="login-history-pagination">
        <label>
          <span>{translate("每页条数")}</span>
          <select
            value={query.pageSize}
            disabled={loading}
            onChange={(event) => {
              const pageSize = Number(event.currentTarget.value);
              setQuery((old) => ({ ...old, pageSize, cursors: [undefined] }));
            }}
          >
            {loginHistoryPageSizes.map((size) => (
              <option key={size} value={size}>
                {size}
              </option>
            ))}
          </select>
        </label>
        <div className="login-history-page-controls">
          <button
            type="button"
            className="outline-button"
            disabled={loading || query.cursors.length <= 1}
            onClick={() => setQuery((old) => ({ ...old, cursors: old.cursors.slice(0, -1) }))}
          >
            {translate("上一页")}
          </button>
          <span aria-live="polite">{translate("第 {0} 页", query.cursors.length)}</span>
          <button
            type="button"
            className="outline-button"
            disabled={loading || nextBefore === null}
            onClick={() => nextBefore !== null && setQuery((old) => ({ ...old, cursors: [...old.cursors, nextBefore] }))}
          >
            {translate("下一页")}
          </button>
        </div>
      </div>

      {loadError && (
        <p className="cloud-error" role="alert">
          {loadError}
        </p>
      )}
      {!loading && entries.length > 0 && (
        <div className="login-history-table" role="region" tabIndex={0} aria-label={translate("登录记录")}>
          <table>
            <thead>
              <tr>
                {admin && <th>{translate("用户名")}</th>}
                <th>{translate("登录时间")}</th>
                <th>{translate("IP 地址")}</th>
                <th>{translate("登录结果")}</th>
              </tr>
            </thead>
            <tbody>
              {entries.map((entry) => (
                <tr key={entry.id}>
                  {admin && <td>{entry.username}</td>}
                  <td>
                    <time dateTime={new Date(entry.occurredAt * 1000).toISOString()}>{formatter.format(entry.occurredAt * 1000)}</time>
                  </td>
                  <td>
                    <code>{entry.ip}</code>
                  </td>
                  <td className={entry.result === "success" ? "login-result-success" : undefined}>{translate(loginResultLabels[entry.result])}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {!loading && !loadError && entries.length === 0 && <p className="admin-status">{translate("暂无登录日志。")}</p>}
      {loading && <p className="admin-status">{translate("正在读取登录日志…")}</p>}
    </section>
  );
}
