// Dictionary entries of the menus and of the inspector panel: the panel and
// its clipboard row, the node, group and wire inspectors, table settings and
// the colour field.
export const inspectorEntries: ReadonlyArray<readonly [string, string]> = [
  // Menus.
  ["没有可添加的节点", "No nodes to add"],

  // The panel, its width handle and clipboard row.
  ["属性面板", "Properties panel"],
  ["属性", "Properties"],
  ["关闭属性", "Close properties"],
  ["调整属性面板宽度", "Resize properties panel"],
  ["节点剪贴板", "Node clipboard"],
  ["复制所选节点", "Copy selected nodes"],
  ["复制所选节点 (Ctrl+C)", "Copy selected nodes (Ctrl+C)"],
  ["复制", "Copy"],
  ["剪切所选节点", "Cut selected nodes"],
  ["剪切所选节点 (Ctrl+X)", "Cut selected nodes (Ctrl+X)"],
  ["剪切", "Cut"],
  ["粘贴节点", "Paste nodes"],
  ["粘贴节点 (Ctrl+V)", "Paste nodes (Ctrl+V)"],
  ["粘贴", "Paste"],

  // Empty state and the summary of a multiple selection.
  ["未选择对象", "Nothing selected"],
  ["在画布上选择节点、分组或连线。", "Select a node, group, or connection on the canvas."],
  ["已选择", "Selected"],
  ["项", "items"],
  ["拖动所选节点可移动它们。", "Drag to move the selected nodes."],
  ["按 Delete 删除所选连线。", "Press Delete to remove selected connections."],
  ["将所选对象分组", "Group selected objects"],
  ["将所选节点分组", "Group selected nodes"],

  // Node inspector.
  ["定义外部输入", "Defines external inputs"],
  ["定义外部输出", "Defines external outputs"],
  ["注释节点", "Comment node"],
  ["图片节点", "Image node"],
  ["表格节点", "Table node"],
  ["连线转接点", "Wire routing point"],
  ["在节点中隐藏端口名称", "Hide port names on the node"],
  [
    "合并输入和输出属性，同名时采用输入类型。取消勾选可恢复原端口。",
    "Combine input and output ports, using the input type when names match. Uncheck to restore the original ports.",
  ],
  ["文字说明", "Comment"],
  ["输入说明、网址或 [名称](链接)…", "Enter a note, a URL, or [label](link)…"],
  ["节点颜色", "Node color"],
  ["打开内部画布", "Open nested canvas"],
  ["添加", "Add"],
  ["名称", "Name"],
  ["暂无", "None"],
  ["保存为预定义节点", "Save as preset"],
  ["删除节点", "Delete node"],
  ["表格设置", "Table settings"],
  ["显示标题", "Show title"],
  ["行数", "Rows"],
  ["列数", "Columns"],

  // Colour field.
  ["薄荷绿", "Mint"],
  ["浅蓝", "Light blue"],
  ["淡紫", "Lavender"],
  ["玫红", "Rose"],
  ["琥珀", "Amber"],
  ["灰蓝", "Slate blue"],
  ["自定义颜色", "Custom color"],
  [" · 右击可删除", " · Right-click to delete"],
  ["添加当前颜色到色板", "Add current color to palette"],
  ["删除颜色", "Delete color"],
  ["不透明度", "Opacity"],

  // Group inspector.
  ["分组名称", "Group name"],
  ["分组颜色", "Group color"],
  ["分组成员", "Group members"],
  ["组内暂无节点", "The group is empty"],
  ["更多", "More"],
  ["收起", "Collapse"],
  ["解散分组", "Ungroup"],

  // Wire inspector.
  ["端口连线", "Port connection"],
  ["同类型 · 实线", "Matching types · solid"],
  ["类型不同 · 虚线", "Different types · dashed"],
  ["删除连线", "Delete connection"],
];
