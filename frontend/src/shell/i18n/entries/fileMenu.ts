// Dictionary entries of the header's menus: the file menu with its recent
// projects, and the account button with its menu.
export const fileMenuEntries: ReadonlyArray<readonly [string, string]> = [
  // The file menu.
  ["文件菜单", "File menu"],
  ["文件", "File"],
  ["新建", "New"],
  ["打开", "Open"],
  ["最近打开的项目", "Recent projects"],
  ["保存", "Save"],
  ["导出高清 PNG", "Export high-resolution PNG"],
  ["设置", "Settings"],
  ["帮助", "Help"],

  // Recent projects.
  ["云端项目", "Cloud project"],
  ["恢复未保存的草稿", "Recover unsaved draft"],
  ["还没有最近打开的项目。", "No recent projects yet."],

  // The account button and its menu.
  ["登录云端", "Sign in to cloud"],
  ["登录", "Sign in"],
  ["账号菜单", "Account menu"],
  ["管理", "Manage"],
  ["退出", "Sign out"],
];
