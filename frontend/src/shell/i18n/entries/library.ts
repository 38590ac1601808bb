// Dictionary entries of the node library: the host's library commands, its
// stores, catalog and presets.
// The texts "未知的节点库操作。" and "缺少节点定义。" are shown as they are, like
// the host's own texts of the same kind.
export const libraryEntries: ReadonlyArray<readonly [string, string]> = [
  ["节点库路径包含无效的文件夹或文件名。", "The library path contains an invalid folder or file name."],
  ["节点文件不是有效的 JSON。", "The node file is not valid JSON."],
  ["系统节点分组为只读。", "The system node group is read-only."],
  ["节点库已存在同 ID 定义，请刷新后再试。", "A definition with this ID already exists. Refresh and try again."],
  ["待保存节点的库文件已变化，请刷新后再试。", "The saved definition has changed. Refresh and try again."],
  ["分组仍包含文件。", "The group still contains files."],
  ["系统节点无法删除。", "System nodes cannot be deleted."],
  ["写入本机的云端节点库副本失败。", "Could not write the local copy of the cloud library."],
  ["节点文件无法读取", "Could not read node file"],
  ["重复的节点 ID", "Duplicate node ID"],
  ["节点已不在当前库中，请刷新后再试。", "The node is no longer in this library. Refresh and try again."],
  ["待保存节点的库文件无法读取。", "The saved definition cannot be read."],
  ["请先打开节点库目录。", "Open a node library folder first."],
  ["请先登录云端。", "Sign in to the cloud first."],
];
