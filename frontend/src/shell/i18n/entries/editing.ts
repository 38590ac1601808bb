// Dictionary entries of editing: port-name refusals, the clipboard's refusal,
// the project search panel and the shared canvas widgets.
export const editingEntries: ReadonlyArray<readonly [string, string]> = [
  // Port edits and paste.
  ["输入端口名称不能重复。", "Input port names must be unique."],
  ["输出端口名称不能重复。", "Output port names must be unique."],
  ["不能将剪切的节点粘贴到它自己的内部画布。", "A cut node cannot be pasted into its own nested canvas."],

  // The project search panel ("搜索画布节点" is in the canvas entries).
  ["画布节点搜索", "Canvas search"],
  ["查找…", "Search…"],
  ["搜索范围", "Search scope"],
  ["节点名称", "Node name"],
  ["属性名称", "Property name"],
  ["{0} 个属性", "{0} properties"],
  ["匹配建议", "Search suggestions"],
  ["未找到匹配", "No matches"],
  ["还有 {0} 个匹配", "{0} more matches"],
  ["无相邻节点", "No adjacent node"],
  ["上一个匹配", "Previous match"],
  ["上一个匹配 (Shift+F3)", "Previous match (Shift+F3)"],
  ["下一个匹配", "Next match"],
  ["下一个匹配 (F3)", "Next match (F3)"],
  ["关闭搜索", "Close search"],
  ["关闭搜索 (Esc)", "Close search (Esc)"],

  // Shared widgets.
  ["未保存到节点库", "Unsaved in the node library"],
];
