// The header's menus: the file menu with its recent projects, the account
// button with its menu, and the store of recently opened projects.
import "./menus.css";

export { AccountMenu, accountMenuId, type AccountMenuProps } from "./AccountMenu";
export {
  FileMenu,
  fileMenuId,
  fileMenuItems,
  type FileMenuCommand,
  type FileMenuItem,
  type FileMenuItemId,
  type FileMenuProps,
} from "./FileMenu";
export {
  cloudRecentProjectsKey,
  forgetCloudRecentProject,
  listRecentProjects,
  normalizeRecentTarget,
  readRecentProjects,
  recentProjectsKey,
  recentProjectsLimit,
  rememberRecentProject,
  writeRecentProjects,
  type RecentProject,
  type RecentProjectKind,
} from "./recentProjects";
