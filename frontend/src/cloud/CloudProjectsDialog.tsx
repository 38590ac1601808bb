// The cloud projects dialog: signs in, lists the account's projects, opens
// or deletes one, or saves the open document as a new one. The document work
// itself is the owner's, through the callbacks.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { X } from "lucide-react";
import { IconButton } from "../canvas/widgets";
import { shownText } from "../document/shownText";
import { OpeningNotice } from "../shell/chrome/OpeningNotice";
import { useModalDialog } from "../shell/dialogs/useModalDialog";
import { translate, translateMessage } from "../shell/i18n";
import { deleteCloudProject, deleteSession, listCloudProjects, signIn } from "./accountClient";
import type { CloudProjectSummary, CloudSession } from "./schemas";
import "./cloudDialog.css";

export type CloudDialogView = "projects" | "open" | "save-as";

export interface CloudProjectsDialogProps {
  view: CloudDialogView;
  session?: CloudSession | null;
  current?: CloudProjectSummary | null;
  projectName: string;
  dirty: boolean;
  /** A project is being opened: the dialog shows the notice that the page is working over its list. */
  opening?: boolean;
  onLogin: (session: CloudSession, firstLogin: boolean) => Promise<unknown>;
  onSaveAs: (session: CloudSession, name: string) => Promise<unknown>;
  /** Downloads and opens the project with this id in the editor. */
  onOpen: (projectId: string) => Promise<unknown>;
  onDelete: (projectId: string) => void;
  onClose: () => void;
}

/** A source text with its values, translated when shown. */
interface Notice {
  text: string;
  args?: unknown[];
  error: boolean;
}

interface Confirmation {
  action: "open" | "delete-project";
  item: CloudProjectSummary;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const titles: Record<CloudDialogView, string> = { projects: "云端项目", open: "打开云端项目", "save-as": "另存为云端项目" };

export function CloudProjectsDialog({ view, session, current, projectName, dirty, opening = false, onLogin, onSaveAs, onOpen, onDelete, onClose }: CloudProjectsDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const cancelButton = useRef<HTMLButtonElement>(null);
  const mounted = useRef(true);
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [name, setName] = useState(() => projectName || translate("未命名项目"));
  const [projects, setProjects] = useState<CloudProjectSummary[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [busy, setBusy] = useState(false);
  const [loading, setLoading] = useState(() => !!session && view !== "save-as");
  const [notice, setNotice] = useState<Notice | null>(null);
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);

  const blocking = busy || (!!session && loading);
  const blockingRef = useRef(blocking);
  blockingRef.current = blocking;
  const locked = blocking || confirmation !== null;

  const close = () => {
    if (!blockingRef.current) onClose();
  };
  const handlers = useModalDialog(dialog, close, session ? (view === "save-as" ? "input[name=cloud-project-name]" : undefined) : "input[name=username]");

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (!session || view === "save-as") return;
    let live = true;
    setLoading(true);
    setLoaded(false);
    listCloudProjects(session).then(
      (list) => {
        if (!live) return;
        setProjects(list);
        setLoaded(true);
      },
      (error: unknown) => {
        if (live) setNotice({ text: messageOf(error), error: true });
      },
    ).finally(() => {
      if (live) setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [session, view]);

  useEffect(() => {
    if (confirmation) cancelButton.current?.focus();
  }, [confirmation]);

  const run = async (action: () => Promise<unknown>) => {
    setConfirmation(null);
    setNotice(null);
    setBusy(true);
    try {
      await action();
    } catch (error) {
      if (mounted.current) setNotice({ text: messageOf(error), error: true });
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const submitSignIn = (event: FormEvent) => {
    event.preventDefault();
    const secret = password;
    setPassword("");
    void run(async () => {
      const { firstLogin, ...signedIn } = await signIn(username, secret);
      try {
        await onLogin(signedIn, firstLogin);
      } catch (error) {
        deleteSession(signedIn).catch(() => undefined);
        throw error;
      }
    });
  };

  const openProject = (item: CloudProjectSummary) =>
    run(async () => {
      if (!session) return;
      await onOpen(item.id);
    });

  const deleteProject = (item: CloudProjectSummary) =>
    run(async () => {
      if (!session) return;
      await deleteCloudProject(session, item);
      setProjects((list) => list.filter((project) => project.id !== item.id));
      onDelete(item.id);
      setNotice({ text: "已删除「{0}」。", args: [shownText(item.name)], error: false });
    });

  const refresh = () =>
    run(async () => {
      if (!session) return;
      const list = await listCloudProjects(session);
      setProjects(list);
      setLoaded(true);
    });

  const submitSaveAs = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (!session || trimmed === "") return;
    void run(() => onSaveAs(session, trimmed));
  };

  const confirm = () => {
    if (!confirmation) return;
    if (confirmation.action === "open") void openProject(confirmation.item);
    else void deleteProject(confirmation.item);
  };

  const className = session ? "replace-dialog cloud-dialog cloud-dialog-signed-in" : "replace-dialog cloud-dialog";
  const noticeText = notice ? (notice.args ? translate(notice.text, ...notice.args) : translateMessage(notice.text)) : "";

  return (
    <dialog ref={dialog} className={className} aria-labelledby="cloud-title" aria-busy={blocking} {...handlers}>
      <div className="shortcuts-heading">
        <h2 id="cloud-title">{translate(session ? titles[view] : "登录云端")}</h2>
        <IconButton icon={X} label={translate("关闭云端面板")} onClick={close} disabled={blocking} />
      </div>
      {notice && (
        <p className="cloud-error" role={notice.error ? "alert" : "status"}>
          {noticeText}
        </p>
      )}
      {!session ? (
        <form className="cloud-form" onSubmit={submitSignIn}>
          <label>
            <span>{translate("用户名")}</span>
            <input
              name="username"
              value={username}
              required
              autoComplete="username"
              disabled={blocking}
              onChange={(event) => setUsername(event.target.value)}
            />
          </label>
          <label>
            <span>{translate("密码")}</span>
            <input
              name="password"
              type="password"
              value={password}
              required
              autoComplete="current-password"
              disabled={blocking}
              onChange={(event) => setPassword(event.target.value)}
            />
          </label>
          <div className="dialog-actions">
            <button type="submit" className="outline-button save-button" disabled={blocking}>
              {translate(blocking ? "登录中…" : "登录")}
            </button>
          </div>
        </form>
      ) : (
        <>
          <div className="cloud-account">
            <strong>{session.user.username}</strong>
            {session.user.role === "admin" && <span>{translate("管理员")}</span>}
            <small>{session.server}</small>
          </div>
          {confirmation && (
            <div className="cloud-confirm" role="group" aria-label={translate("确认操作")}>
              <p>
                {translate(confirmation.action === "open" ? "放弃未保存的更改并打开「{0}」？" : "永久删除云端项目「{0}」？", shownText(confirmation.item.name))}
              </p>
              <div className="dialog-actions">
                <button ref={cancelButton} type="button" className="outline-button" onClick={() => setConfirmation(null)}>
                  {translate("取消")}
                </button>
                <button type="button" className="outline-button save-button" onClick={confirm}>
                  {translate("确认")}
                </button>
              </div>
            </div>
          )}
          {view === "save-as" ? (
            <form className="cloud-form cloud-section" onSubmit={submitSaveAs}>
              <label>
                <span>{translate("云端项目名称")}</span>
                <input
                  name="cloud-project-name"
                  value={name}
                  required
                  disabled={locked}
                  onChange={(event) => setName(event.target.value)}
                />
              </label>
              <div className="dialog-actions">
                <button type="submit" className="outline-button save-button" disabled={locked || name.trim() === ""}>
                  {translate("另存为")}
                </button>
              </div>
            </form>
          ) : (
            <section className="cloud-section" aria-labelledby="cloud-projects-title">
              <div className="cloud-section-heading">
                <h3 id="cloud-projects-title">{translate("我的云端项目")}</h3>
                <button type="button" className="outline-button" disabled={locked} onClick={() => void refresh()}>
                  {translate("刷新")}
                </button>
              </div>
              {loaded && projects.length === 0 ? (
                <p>{translate("还没有云端项目。")}</p>
              ) : (
                <ul className="cloud-list" tabIndex={0} aria-label={translate("我的云端项目")}>
                  {projects.map((item) => (
                    <li key={item.id}>
                      <div className="cloud-item-title">
                        <span title={shownText(item.name)}>{shownText(item.name)}</span>
                        <small>
                          {current?.id === item.id ? translate("当前项目 · ") : ""}
                          {new Date(item.updatedAt * 1000).toLocaleString()}
                        </small>
                      </div>
                      <div className="cloud-item-actions">
                        <button
                          type="button"
                          className="outline-button"
                          aria-label={translate("打开云端项目 {0}", shownText(item.name))}
                          disabled={locked}
                          onClick={() => (dirty ? setConfirmation({ action: "open", item }) : void openProject(item))}
                        >
                          {translate("打开")}
                        </button>
                        {view === "projects" && (
                          <button
                            type="button"
                            className="outline-button cloud-delete"
                            aria-label={translate("删除云端项目 {0}", shownText(item.name))}
                            disabled={locked}
                            onClick={() => setConfirmation({ action: "delete-project", item })}
                          >
                            {translate("删除")}
                          </button>
                        )}
                      </div>
                    </li>
                  ))}
                </ul>
              )}
            </section>
          )}
        </>
      )}
      {opening && <OpeningNotice />}
    </dialog>
  );
}
