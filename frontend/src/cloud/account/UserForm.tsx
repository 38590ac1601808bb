// The form that adds an account or edits one.
import { useState, type FormEvent } from "react";
import { translate, useLanguage } from "../../shell/i18n";
import { projectQuotaMax, type CloudUser } from "../schemas";
import { initialExpiryText, initialStorageText, type UserFormValues } from "./userFormValues";

export interface UserFormProps {
  user?: CloudUser;
  ownId: string;
  zone: string;
  dirtyCloudProject: boolean;
  busy: boolean;
  onSubmit: (values: UserFormValues) => void;
}

export function UserForm({ user, ownId, zone, dirtyCloudProject, busy, onSubmit }: UserFormProps) {
  useLanguage();
  const own = user?.id === ownId;
  const [values, setValues] = useState<UserFormValues>(() => ({
    username: user?.username ?? "",
    password: "",
    projects: user?.maxProjects === null || user === undefined ? "" : String(user.maxProjects),
    storage: initialStorageText(user?.maxStorageBytes ?? null),
    expiresAt: initialExpiryText(user?.expiresAt ?? null, zone),
    isAdmin: user?.role === "admin",
  }));
  const set = (key: keyof UserFormValues) => (event: { currentTarget: HTMLInputElement }) => {
    const value = key === "isAdmin" ? event.currentTarget.checked : event.currentTarget.value;
    setValues((old) => ({ ...old, [key]: value }));
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit(values);
  };
  return (
    <form className="cloud-form admin-user-form" onSubmit={submit}>
      <label>
        <span>{translate("用户名")}</span>
        <input name="username" required autoFocus value={values.username} onChange={set("username")} />
      </label>
      <label>
        <span>{translate(user ? "新密码（留空保持不变）" : "初始密码")}</span>
        <input name="password" type="password" required={!user} minLength={8} autoComplete="new-password" value={values.password} onChange={set("password")} />
      </label>
      {own && (
        <p className="admin-hint">
          {translate(dirtyCloudProject ? "修改密码会退出登录。请先保存当前云端项目。" : "修改当前账号的密码后需要重新登录。")}
        </p>
      )}
      <label>
        <span>{translate("云端项目上限")}</span>
        <input name="projects" type="number" min={0} max={projectQuotaMax} step={1} placeholder={translate("不限")} value={values.projects} onChange={set("projects")} />
      </label>
      <label>
        <span>{translate("云端容量上限（MiB）")}</span>
        <input name="storage" inputMode="decimal" placeholder={translate("不限")} value={values.storage} onChange={set("storage")} />
      </label>
      <label>
        <span>{translate("账号过期时间")}</span>
        <input name="expiresAt" type="datetime-local" className={values.expiresAt === "" ? "empty-time" : undefined} step={1} max="9999-12-31T23:59:59" value={values.expiresAt} onChange={set("expiresAt")} />
      </label>
      <p className="admin-hint">
        {translate("服务端时间（{0}）", zone)} {translate(user ? "留空保持原过期时间。" : "留空时默认一年后过期。")}
      </p>
      <label className="admin-role-checkbox">
        <input name="isAdmin" type="checkbox" checked={values.isAdmin} disabled={own} onChange={set("isAdmin")} />
        <span>{translate("设为管理员")}</span>
      </label>
      <div className="dialog-actions">
        <button type="submit" className="outline-button save-button" disabled={busy}>
          {translate(user ? "保存" : "添加用户")}
        </button>
      </div>
    </form>
  );
}
