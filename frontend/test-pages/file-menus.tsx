// Test page of the header's menus: the file menu and the account button in a
// header as the editor lays it out. Their properties are set through
// window.__fileMenus.set; every callback they make is logged there.
import { StrictMode, useCallback, useState } from "react";
import { createRoot } from "react-dom/client";
import type { Project } from "../src/document";
import type { CloudSession } from "../src/cloud";
import { LanguageSwitch } from "../src/shell/chrome";
import { useLanguage } from "../src/shell/i18n";
import { AccountMenu, FileMenu, type FileMenuCommand, type RecentProject } from "../src/shell/menus";
import "../src/shell/styles";
import "./file-menus-page.css";

interface Settings {
  disabled: boolean;
  accountDisabled: boolean;
  canSave: boolean;
  canExportPng: boolean;
  session: CloudSession | null;
}

type Call =
  | { call: "command"; id: FileMenuCommand; focus: string | null }
  | { call: "open-recent"; entry: RecentProject }
  | { call: "restore-draft"; name: string; nodes: number; edges: number; removedInputEdges: number }
  | { call: "projects" | "manage" | "logout"; focus: string | null };

interface PageLog {
  calls: Call[];
  set: (patch: Partial<Settings>) => void;
  focusAccountButton: () => void;
}

const log = { calls: [] as Call[] } as PageLog;
(window as unknown as { __fileMenus: PageLog }).__fileMenus = log;

/** What holds the focus while a callback runs. */
function focused(): string | null {
  const element = document.activeElement;
  return element?.getAttribute("aria-label") ?? element?.getAttribute("data-context-item") ?? element?.tagName ?? null;
}

const accountButton = { current: null as HTMLButtonElement | null };
log.focusAccountButton = () => accountButton.current?.focus();

function Page() {
  useLanguage();
  const [settings, setSettings] = useState<Settings>({
    disabled: false,
    accountDisabled: false,
    canSave: true,
    canExportPng: true,
    session: null,
  });
  log.set = (patch) => setSettings((current) => ({ ...current, ...patch }));

  const onCommand = useCallback((id: FileMenuCommand) => log.calls.push({ call: "command", id, focus: focused() }), []);
  const onOpenRecent = useCallback((entry: RecentProject) => log.calls.push({ call: "open-recent", entry }), []);
  const onRestoreDraft = useCallback(
    (project: Project, removedInputEdges: number) =>
      log.calls.push({
        call: "restore-draft",
        name: project.name,
        nodes: project.nodes.length,
        edges: project.edges.length,
        removedInputEdges,
      }),
    [],
  );
  const onProjects = useCallback(() => log.calls.push({ call: "projects", focus: focused() }), []);
  const onManage = useCallback(() => log.calls.push({ call: "manage", focus: focused() }), []);
  const onLogout = useCallback(() => log.calls.push({ call: "logout", focus: focused() }), []);

  return (
    <div className="editor file-menus-page">
      <header className="app-header">
        <div className="project-field">Header</div>
        <div className="file-actions">
          <FileMenu
            disabled={settings.disabled}
            canSave={settings.canSave}
            canExportPng={settings.canExportPng}
            session={settings.session}
            onCommand={onCommand}
            onOpenRecent={onOpenRecent}
            onRestoreDraft={onRestoreDraft}
          />
          <LanguageSwitch />
          <AccountMenu
            session={settings.session}
            disabled={settings.accountDisabled}
            buttonRef={accountButton}
            onProjects={onProjects}
            onManage={onManage}
            onLogout={onLogout}
          />
        </div>
      </header>
      <main className="file-menus-stage" />
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
