// Dictionary entries of the file flows: the unsaved-changes question and the
// notices of opening and saving.
export const fileFlowEntries: ReadonlyArray<readonly [string, string]> = [
  // The unsaved-changes question.
  ["放弃未保存的更改？", "Discard unsaved changes?"],
  ["继续后会替换当前项目。", "Continuing will replace the current project."],
  ["退出登录", "Sign out"],
  ["放弃当前项目的未保存更改并退出登录？", "Discard unsaved project changes and sign out?"],
  ["继续", "Continue"],
  ["确认", "Confirm"],

  // Opening.
  ["正在打开项目…", "Opening project…"],
  ["项目已打开", "Project opened"],
  ["已替换预定义节点，移除了 {0} 条无法保留的连线。", "Replaced presets and removed {0} incompatible connections."],
  ["已用节点库定义替换预定义节点", "Replaced presets with library definitions"],
  ["请登录后打开云端项目。", "Sign in to open the cloud project."],

  // Saving.
  ["没有打开的项目。请先新建或打开项目。", "Create or open a project first."],
  ["当前项目没有保存位置，请使用另存为。", "Use Save as to choose where to save this project."],
  ["请登录项目所属的服务器后保存。", "Sign in to the project's server to save."],
  ["本地项目已保存", "Local project saved"],
  ["云端项目已保存", "Cloud project saved"],
  ["项目副本已下载", "Project copy downloaded"],
  ["已另存为本地项目", "Saved as a new local project"],
];
