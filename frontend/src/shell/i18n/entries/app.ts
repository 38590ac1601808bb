// Dictionary entries of the root component: the notices of its editing
// commands and of full screen, and the library panel's texts that it shows
// until the node library brings its own panel (whose entries replace these).
export const appEntries: ReadonlyArray<readonly [string, string]> = [
  // Notices of the editing commands.
  ["已标记剪切，粘贴后移动", "Cut marked. Paste to move the selection."],
  ["已复制所选节点", "Selected nodes copied"],
  ["已粘贴节点", "Nodes pasted"],
  ["已添加到项目节点库", "Added to the project library"],
  ["已保存 {0} 个预定义节点到节点库", "Saved {0} presets to the node library"],
  ["无法切换全屏。", "Unable to switch full-screen mode."],

  // The library panel's stand-in.
  ["节点库", "Node library"],
  ["关闭节点库", "Close node library"],
  ["双击添加到画布", "Double-click to add to the canvas"],
];
