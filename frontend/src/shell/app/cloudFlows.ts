// The root component's cloud flows: opening and saving cloud projects,
// signing in and out, and the local document that waits while a cloud
// project is open. The cloud projects dialog shows their failures.
import {
  deleteSession,
  downloadCloudProject,
  saveCloudProject,
  type CloudProjectSummary,
  type CloudSession,
  type CloudUser,
} from "../../cloud";
import type { Project } from "../../document";
import { isDesktop } from "../../host/bridge";
import { cloudLibraryStore } from "../../library/stores/cloud";
import { translate } from "../i18n";
import { forgetCloudRecentProject, rememberRecentProject } from "../menus/recentProjects";
import type { AppState } from "./appState";
import type { AppContext } from "./context";
import type { DocumentCommands } from "./documentCommands";
import { applyProjectUpdate } from "./documentState";
import { errorText } from "./errorText";
import type { ProjectSource } from "./fileFlows";

export const cloudPresetsFailedMessage = "下载云端预定义节点失败。";

interface FileFlowParts {
  openInSteps: (source: ProjectSource) => Promise<void>;
  rememberLocalDocument: () => void;
  showOpenedNotice: (baseText: string, removedEdges?: number, removedInputEdges?: number) => void;
}

export function createCloudFlows(context: AppContext, documents: DocumentCommands, files: FileFlowParts) {
  const { store, refs } = context;
  const set = (change: (state: AppState) => AppState) => store.set(change);

  const focusAccountButton = () => requestAnimationFrame(() => refs.accountButton.current?.focus());

  const rememberCloud = (summary: CloudProjectSummary, session: CloudSession | null) => {
    if (isDesktop && session) rememberRecentProject({ kind: "cloud", target: summary.id, name: summary.name }, session);
  };

  /**
   * Downloads a cloud project under the current session and opens it in the
   * same steps as a local file, the notice that the page is working shown
   * from the start of the download; the local document waits aside.
   */
  const openCloudProject = async (projectId: string) => {
    const session = store.get().session;
    if (!session) throw new Error("请登录后打开云端项目。");
    let summary: CloudProjectSummary | undefined;
    await files.openInSteps({
      read: async () => {
        const downloaded = await downloadCloudProject(session, projectId);
        summary = downloaded.project;
        return downloaded.document;
      },
      library: () => refs.cloudLibrary.current,
      place: (resolved, removedInputEdges) => {
        if (!summary) return;
        const project = summary;
        files.rememberLocalDocument();
        documents.replaceDocument(resolved.project, "已打开云端项目");
        const unsaved = resolved.removedEdges !== undefined || removedInputEdges > 0;
        set((state) => ({
          ...state,
          document: unsaved ? { ...state.document, savedRevision: -1 } : state.document,
          clipboard: null,
          cloudProject: project,
          saveTarget: null,
          cloudDialog: null,
        }));
        rememberCloud(project, store.get().session);
        files.showOpenedNotice("已打开云端项目", resolved.removedEdges, removedInputEdges);
      },
    });
  };

  /** Saves the open document as a new cloud project under the chosen name. */
  const saveCloudProjectAs = async (session: CloudSession, name: string) => {
    const revision = store.get().document.history.revision;
    const project = documents.projectForSaving();
    const summary = await saveCloudProject(session, { ...project, name });
    files.rememberLocalDocument();
    set((state) => {
      // No other edit arrived while the save ran when the revision is still the one that was saved.
      const untouched = state.document.history.revision === revision;
      // The rename is an undo step of its own; the revision it gets is the history's next number, not the saved one plus one.
      const next = applyProjectUpdate(state, (current) => (current.name === name ? current : { ...current, name }), true);
      const renamed = next !== state;
      const savedRevision = renamed ? (untouched ? next.document.history.revision : -1) : revision;
      return {
        ...next,
        cloudProject: summary,
        saveTarget: null,
        fileState: "已云端保存",
        cloudDialog: null,
        document: { ...next.document, savedRevision },
      };
    });
    rememberCloud(summary, session);
    documents.notify(translate("已另存为云端项目"));
  };

  /** Saves the open cloud project as its next revision. */
  const saveOpenCloudProject = async (project: Project, revision: number) => {
    const { session, cloudProject } = store.get();
    if (!session) throw new Error("请登录项目所属的服务器后保存。");
    const summary = await saveCloudProject(session, project, cloudProject ?? undefined);
    set((state) => ({
      ...state,
      cloudProject: summary,
      fileState: "已云端保存",
      document: { ...state.document, savedRevision: revision },
    }));
    documents.notify(translate("云端项目已保存"));
  };

  /** The dialog deleted a project on the service. */
  const markCloudProjectDeleted = (projectId: string) => {
    const { session } = store.get();
    if (isDesktop && session) forgetCloudRecentProject(projectId, session);
    set((state) =>
      state.cloudProject?.id === projectId
        ? { ...state, fileState: "云端项目已删除", document: { ...state.document, savedRevision: -1 } }
        : state,
    );
  };

  /** Completes a sign-in: the cloud library first; without it the sign-in fails. */
  const completeSignIn = async (session: CloudSession, firstLogin: boolean) => {
    try {
      await refs.cloudLibrary.current.connect(cloudLibraryStore(session));
    } catch (error) {
      throw new Error(translate(cloudPresetsFailedMessage) + " " + errorText(error));
    }
    const stays = store.get().cloudDialog === "save-as";
    set((state) => ({
      ...state,
      session,
      passwordAdvice: firstLogin && session.user.role === "user",
      cloudDialog: stays ? state.cloudDialog : null,
    }));
    if (!stays) focusAccountButton();
  };

  /** A password change gave the session a new token. */
  const renewSession = async (session: CloudSession) => {
    refs.cloudLibrary.current.replaceStore(cloudLibraryStore(session));
    set((state) => ({ ...state, session, passwordAdvice: false }));
  };

  /** Leaves the session here; an open cloud project gives way to the local document. */
  const endCloudSession = () => {
    refs.cloudLibrary.current.disconnect();
    const hadCloudProject = store.get().cloudProject !== null;
    set((state) => ({ ...state, cloudDialog: null, accountPage: null, session: null, passwordAdvice: false }));
    if (!hadCloudProject) return;
    const remembered = refs.remembered.current;
    if (remembered) {
      documents.openDocument(remembered.document.project, remembered.fileState, remembered.target);
      set((state) => ({ ...state, document: remembered.document }));
    } else {
      documents.openDocument(refs.start.current.project, refs.start.current.source);
    }
    documents.setToast(null);
  };

  const signOut = async (session: CloudSession) => {
    let toast;
    try {
      await deleteSession(session);
      toast = { message: "已退出登录。" };
    } catch (error) {
      toast = { message: translate("已从客户端退出。") + " " + errorText(error), error: true };
    }
    endCloudSession();
    documents.setToast(toast);
    focusAccountButton();
  };

  /** The account page takes the window; "password" opens it on the password dialog. */
  const openAccountPage = (view: "account" | "password") =>
    set((state) => (state.session ? { ...state, accountPage: view } : state));

  /** Back to the editor; the account button takes the focus unless a cloud dialog is open. */
  const closeAccountPage = () => {
    set((state) => (state.accountPage === null ? state : { ...state, accountPage: null }));
    if (store.get().cloudDialog === null) focusAccountButton();
  };

  /**
   * The account page changed the signed-in account. A new password ends the
   * session here, so the next cloud step asks for a new sign-in; otherwise the
   * session keeps its token and takes the new record.
   */
  const changeAccount = (user: CloudUser, signedOut: boolean) => {
    if (signedOut) {
      endCloudSession();
      focusAccountButton();
      return;
    }
    set((state) => (state.session ? { ...state, session: { ...state.session, user } } : state));
  };

  return {
    openCloudProject,
    saveCloudProjectAs,
    saveOpenCloudProject,
    markCloudProjectDeleted,
    completeSignIn,
    renewSession,
    endCloudSession,
    signOut,
    openAccountPage,
    closeAccountPage,
    changeAccount,
    openCloudDialog: (view: "projects" | "open" | "save-as") => set((state) => ({ ...state, cloudDialog: view })),
    closeCloudDialog: () => set((state) => (state.cloudDialog === null ? state : { ...state, cloudDialog: null })),
    dismissPasswordAdvice: () => set((state) => ({ ...state, passwordAdvice: false })),
  };
}

export type CloudFlows = ReturnType<typeof createCloudFlows>;
