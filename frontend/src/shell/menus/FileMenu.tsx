// The header's file menu: a button that opens the file commands below it,
// with the recent projects (and an unsaved draft) in a submenu that is read
// from storage each time it opens. The menu only hands ids and entries to
// its owner; it never touches the document itself.
import { useEffect, useMemo, useState } from "react";
import {
  CircleQuestionMark,
  Cloud,
  FilePlusCorner,
  FolderOpen,
  HardDrive,
  History,
  ImageDown,
  Menu,
  RotateCcw,
  Save,
  SaveAll,
  Settings,
  type LucideIcon,
} from "lucide-react";
import { ContextMenu, type MenuAnchor, type MenuItem } from "../../canvas/menus";
import { IconButton } from "../../canvas/widgets";
import type { Project } from "../../document";
import { readWorkspaceDraft } from "../../document/files";
import { isDesktop } from "../../host/bridge";
import type { CloudSession } from "../../cloud";
import { getLanguage, translate } from "../i18n";
import { menuIcon, openMenuByKey } from "./menuParts";
import { listRecentProjects, normalizeRecentTarget, type RecentProject } from "./recentProjects";

export type FileMenuCommand = "new" | "open" | "save" | "save-as" | "export-png" | "settings" | "help";
export type FileMenuItemId = FileMenuCommand | "recent";

export interface FileMenuItem {
  id: FileMenuItemId;
  /** Chinese source text. */
  label: string;
  icon: LucideIcon;
  shortcut?: string;
}

/** The file menu's entries, in order. */
export const fileMenuItems: readonly FileMenuItem[] = [
  { id: "new", label: "新建", icon: FilePlusCorner },
  { id: "open", label: "打开", icon: FolderOpen, shortcut: "Ctrl+O" },
  { id: "recent", label: "最近打开的项目", icon: History },
  { id: "save", label: "保存", icon: Save, shortcut: "Ctrl+S" },
  { id: "save-as", label: "另存为", icon: SaveAll, shortcut: "Ctrl+Shift+S" },
  { id: "export-png", label: "导出高清 PNG", icon: ImageDown },
  { id: "settings", label: "设置", icon: Settings },
  { id: "help", label: "帮助", icon: CircleQuestionMark },
];

export interface FileMenuProps {
  /** Busy, or in full screen: the button is disabled and an open menu closes. */
  disabled: boolean;
  /** A project is open: saving is possible and no draft is offered. */
  canSave: boolean;
  canExportPng: boolean;
  session: CloudSession | null;
  onCommand: (id: FileMenuCommand) => void;
  onOpenRecent: (entry: RecentProject) => void;
  /** The stored draft's project and the wires dropped while reading it. */
  onRestoreDraft: (project: Project, removedInputEdges: number) => void;
}

export const fileMenuId = "file-menu";

function recentItems(
  projectOpen: boolean,
  session: CloudSession | null,
  onOpenRecent: (entry: RecentProject) => void,
  onRestoreDraft: (project: Project, removedInputEdges: number) => void,
): MenuItem[] {
  const items: MenuItem[] = [];
  if (!projectOpen) {
    const draft = readWorkspaceDraft();
    if (draft?.dirty) {
      items.push({
        id: "recover-draft",
        label: translate("恢复未保存的草稿"),
        description: draft.project.name || translate("未命名项目"),
        icon: menuIcon(RotateCcw),
        run: () => onRestoreDraft(draft.project, draft.removedInputEdges),
      });
    }
  }
  for (const entry of listRecentProjects(session)) {
    const isLocal = entry.kind === "local";
    items.push({
      id: `${entry.kind}:${entry.target}`,
      label: entry.name || translate("未命名项目"),
      description: isLocal ? normalizeRecentTarget(entry.target) : translate("云端项目"),
      icon: menuIcon(isLocal ? HardDrive : Cloud),
      run: () => onOpenRecent(entry),
    });
  }
  return items;
}

export function FileMenu({ disabled, canSave, canExportPng, session, onCommand, onOpenRecent, onRestoreDraft }: FileMenuProps) {
  const [anchor, setAnchor] = useState<MenuAnchor | null>(null);
  const shown = anchor !== null && !disabled;
  const language = getLanguage();

  useEffect(() => {
    if (disabled) setAnchor(null);
  }, [disabled]);

  const items = useMemo<MenuItem[]>(() => {
    const enabled: Partial<Record<FileMenuItemId, boolean>> = {
      save: canSave,
      "save-as": canSave,
      "export-png": canExportPng,
    };
    return fileMenuItems
      .filter((item) => item.id !== "recent" || isDesktop)
      .map((item): MenuItem => {
        const entry: MenuItem = {
          id: item.id,
          label: translate(item.label),
          icon: menuIcon(item.icon),
          shortcut: item.shortcut,
          disabled: enabled[item.id] === false,
        };
        if (item.id === "recent") {
          entry.children = () => recentItems(canSave, session, onOpenRecent, onRestoreDraft);
          entry.emptyLabel = translate("还没有最近打开的项目。");
        } else {
          const command = item.id;
          entry.run = () => onCommand(command);
        }
        return entry;
      });
    // The labels follow the language: the owner re-renders on every switch.
  }, [language, canSave, canExportPng, session, onCommand, onOpenRecent, onRestoreDraft]);

  return (
    <>
      <IconButton
        icon={Menu}
        label={translate("文件菜单")}
        disabled={disabled}
        aria-haspopup="menu"
        aria-expanded={shown}
        aria-controls={shown ? fileMenuId : undefined}
        onClick={(event) => {
          const trigger = event.currentTarget;
          setAnchor((current) => (current ? null : { trigger }));
        }}
        onKeyDown={(event) => {
          if (!shown) openMenuByKey(event, setAnchor);
        }}
      />
      {shown && <ContextMenu id={fileMenuId} anchor={anchor} label={translate("文件")} items={items} onClose={() => setAnchor(null)} />}
    </>
  );
}
