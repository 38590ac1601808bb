// Messages of the node library: the host's library commands and the rules
// that every library path and node file meets.
export const libraryEntries: ReadonlyArray<readonly [string, string]> = [
  ["节点库路径包含无效的文件夹或文件名。", "The library path contains an invalid folder or file name."],
  ["系统节点分组为只读。", "The system node group is read-only."],
  ["节点文件不是有效的 JSON。", "The node file is not valid JSON."],
  ["节点库已存在同 ID 定义，请刷新后再试。", "A definition with this ID already exists. Refresh and try again."],
  ["待保存节点的库文件已变化，请刷新后再试。", "The saved definition has changed. Refresh and try again."],
];
