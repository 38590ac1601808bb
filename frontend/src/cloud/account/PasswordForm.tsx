// The signed-in account's own password change.
import { useState, type FormEvent } from "react";
import { translate, useLanguage } from "../../shell/i18n";

export interface PasswordFormProps {
  busy: boolean;
  onSubmit: (currentPassword: string, newPassword: string, confirmation: string) => void;
}

export function PasswordForm({ busy, onSubmit }: PasswordFormProps) {
  useLanguage();
  const [fields, setFields] = useState({ currentPassword: "", newPassword: "", confirmation: "" });
  const set = (key: keyof typeof fields) => (event: { currentTarget: HTMLInputElement }) => {
    const value = event.currentTarget.value;
    setFields((old) => ({ ...old, [key]: value }));
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit(fields.currentPassword, fields.newPassword, fields.confirmation);
  };
  return (
    <form className="cloud-form admin-password-form" onSubmit={submit}>
      <label>
        <span>{translate("当前密码")}</span>
        <input name="currentPassword" type="password" required autoFocus autoComplete="current-password" value={fields.currentPassword} onChange={set("currentPassword")} />
      </label>
      <label>
        <span>{translate("新密码")}</span>
        <input name="newPassword" type="password" required autoComplete="new-password" value={fields.newPassword} onChange={set("newPassword")} />
      </label>
      <label>
        <span>{translate("确认新密码")}</span>
        <input name="confirmation" type="password" required autoComplete="new-password" value={fields.confirmation} onChange={set("confirmation")} />
      </label>
      <p className="admin-hint">{translate("新密码至少需要 8 个字符。")}</p>
      <div className="dialog-actions">
        <button type="submit" className="outline-button save-button" disabled={busy}>
          {translate("保存新密码")}
        </button>
      </div>
    </form>
  );
}
