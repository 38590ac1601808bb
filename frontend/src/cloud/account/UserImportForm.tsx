// The import dialog's form: pasted tab-separated lines checked as typed,
// sent in batches, and whatever was not created put back for correction.
import { useMemo, useState, type FormEvent } from "react";
import { translate, translateMessage, useLanguage } from "../../shell/i18n";
import type { CloudSession, CloudUser } from "../schemas";
import { useAccountClient } from "./accountPageClient";
import { formatCount, formatStorage } from "./storageText";
import { importUsersInBatches, parseUserImport, type UserImportError } from "./userImport";

export interface UserImportFormProps {
  session: CloudSession;
  busy: boolean;
  /** Runs the import as one action of the page (busy flag, dialog notice). */
  run: (action: () => Promise<void>) => void;
  onCreated: (users: CloudUser[]) => void;
  /** Everything was created: the message for the page, and the dialog closes. */
  onFinished: (message: string) => void;
  onNotice: (notice: { text: string; error: boolean } | undefined) => void;
}

export function UserImportForm({ session, busy, run, onCreated, onFinished, onNotice }: UserImportFormProps) {
  useLanguage();
  const client = useAccountClient();
  const [text, setText] = useState("");
  const [serviceErrors, setServiceErrors] = useState<UserImportError[]>([]);
  const [progress, setProgress] = useState<{ done: number; total: number } | undefined>(undefined);
  const parsed = useMemo(() => parseUserImport(text), [text]);
  const running = progress !== undefined;
  const blocked = running || busy || parsed.rows.length === 0 || parsed.errors.length > 0;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (blocked) return;
    const rows = parsed.rows;
    run(async () => {
      setServiceErrors([]);
      setProgress({ done: 0, total: rows.length });
      try {
        const result = await importUsersInBatches(session, rows, (done) => setProgress({ done, total: rows.length }), client.createUsersBatch);
        onCreated(result.users);
        const message = translate("已添加 {0} 个用户。", result.users.length);
        if (result.remaining.length > 0) {
          setText(result.remaining.map((row) => row.text).join("\n"));
          setServiceErrors(result.errors);
          onNotice(
            result.failure === undefined ? { text: message, error: false } : { text: `${message} ${translateMessage(result.failure)}`, error: true },
          );
        } else {
          onFinished(message);
        }
      } finally {
        setProgress(undefined);
      }
    });
  };

  const errors = [
    ...parsed.errors.map((error) => `${translate("第 {0} 行", error.line)} · ${translateMessage(error.message)}`),
    ...serviceErrors.map((error) => `${translate("原第 {0} 行（{1}）", error.line, error.username)} · ${translateMessage(error.message)}`),
  ];

  return (
    <form className="cloud-form admin-batch-form" onSubmit={submit}>
      <label>
        <span>{translate("粘贴用户数据（TSV）")}</span>
        <textarea
          rows={7}
          autoFocus
          spellCheck={false}
          autoComplete="off"
          autoCorrect="off"
          autoCapitalize="off"
          value={text}
          onChange={(event) => {
            setText(event.currentTarget.value);
            setServiceErrors([]);
            onNotice(undefined);
          }}
        />
      </label>
      <p className="admin-hint">{translate("每行一个用户，按顺序用 Tab 分隔用户名、密码、项目上限、容量上限（MiB）。上限留空表示不限。")}</p>
      <code className="admin-batch-example">{"user_a\tTestWord8147#\t10\t256"}</code>
      {parsed.rows.length > 0 && !running && (
        <div className="admin-batch-preview">
          <p>{translate("识别到 {0} 个用户", parsed.rows.length)}</p>
          <ul>
            {parsed.rows.slice(0, 4).map((row) => (
              <li key={row.line}>
                <strong>{row.user.username}</strong>
                <span>{row.user.maxProjects === null ? translate("不限") : formatCount(row.user.maxProjects)}</span>
                <span>{formatStorage(row.user.maxStorageBytes)}</span>
              </li>
            ))}
          </ul>
        </div>
      )}
      {running && (
        <p className="admin-status" role="status">
          {translate("已处理 {0}/{1} 行", progress.done, progress.total)}
        </p>
      )}
      {errors.length > 0 && (
        <ul className="admin-batch-errors cloud-error" aria-label={translate("导入错误")}>
          {errors.map((line, index) => (
            <li key={index}>{line}</li>
          ))}
        </ul>
      )}
      <div className="dialog-actions">
        <button type="submit" className="outline-button save-button" disabled={blocked}>
          {translate("导入用户")}
        </button>
      </div>
    </form>
  );
}
