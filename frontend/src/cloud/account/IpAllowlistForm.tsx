// The IP allowlist of one account (fetched first) or of a selection (started
// empty); the addresses themselves are checked by the service.
import { useEffect, useState, type FormEvent } from "react";
import { translate, translateMessage, useLanguage } from "../../shell/i18n";
import type { CloudSession, CloudUser } from "../schemas";
import { failureMessage, useAccountClient } from "./accountPageClient";

export interface IpAllowlistFormProps {
  session: CloudSession;
  user?: CloudUser;
  count?: number;
  busy: boolean;
  onSave: (ips: string[]) => void;
}

/** The addresses of the text: pieces between runs of white space. */
export function allowlistAddresses(text: string): string[] {
  return text.split(/\s+/).filter((piece) => piece !== "");
}

export function IpAllowlistForm({ session, user, count, busy, onSave }: IpAllowlistFormProps) {
  useLanguage();
  const client = useAccountClient();
  const [text, setText] = useState<string | undefined>(user ? undefined : "");
  const [error, setError] = useState("");
  const userId = user?.id;

  useEffect(() => {
    if (userId === undefined) return;
    let current = true;
    client.fetchIpAllowlist(session, userId).then(
      (ips) => current && setText(ips.join("\n")),
      (failure: unknown) => current && setError(translateMessage(failureMessage(failure))),
    );
    return () => {
      current = false;
    };
  }, [client, session, userId]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (text !== undefined) onSave(allowlistAddresses(text));
  };
  const unavailable = text === undefined;
  return (
    <form className="cloud-form admin-allowlist-form" onSubmit={submit}>
      {user ? (
        <p>
          <strong>{user.username}</strong>
        </p>
      ) : (
        <p>{translate("保存后会替换所选 {0} 个账号的 IP 白名单。列表留空会清空白名单。", count ?? 0)}</p>
      )}
      <label>
        <span>{translate("白名单 IP 地址")}</span>
        <textarea
          rows={6}
          spellCheck={false}
          disabled={unavailable || busy}
          value={text ?? ""}
          aria-describedby="admin-allowlist-help"
          onChange={(event) => setText(event.currentTarget.value)}
        />
      </label>
      <p id="admin-allowlist-help" className="admin-hint">
        {translate("每行填写一个 IPv4 或 IPv6 地址。白名单 IP 豁免失败次数限制和临时登录锁定。")}
      </p>
      {error && (
        <p className="cloud-error" role="alert">
          {error}
        </p>
      )}
      <div className="dialog-actions">
        <button type="submit" className="outline-button save-button" disabled={unavailable || busy}>
          {translate("保存")}
        </button>
      </div>
    </form>
  );
}
