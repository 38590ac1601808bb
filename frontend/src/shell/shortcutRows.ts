// The help dialog's table: keys and what they do, as source texts. Keys that
// are not dictionary entries ("Ctrl + G", "Delete", "F") read the same in
// both languages.
export const shortcutRows: ReadonlyArray<readonly [keys: string, description: string]> = [
  ["左键拖动画布空白处", "框选节点，或框选穿过选框的多条连线"],
  ["Ctrl / Shift + 单击", "追加选中节点或连线"],
  ["左键拖动节点标题或正文", "移动节点或整个选区，分组边界跟随成员更新"],
  ["Alt + 左键拖动", "移动节点或分组时固定边界，松开鼠标更新归属"],
  ["L / R / T / B", "将所选节点按左 / 右 / 顶部 / 底部边缘对齐"],
  ["方向键", "微调所选节点或分组，每次移动 1 个画布单位"],
  ["Shift + 方向键", "每次移动 4 个画布单位"],
  ["双击节点名、属性名、组名或 Comment 正文", "直接在画布上编辑文字"],
  ["双击连线", "在点击处插入 Dot 转接点"],
  ["Ctrl + G", "创建分组，可将所选节点或分组归入其中"],
  ["Ctrl + P", "将选区内的至少两个节点打包为一个节点"],
  ["拖动分组右下角", "选中分组后调整宽度和高度"],
  ["Delete", "删除选中的节点或连线"],
  ["Ctrl + Z", "撤销上一步项目编辑"],
  ["Ctrl + Y", "重做已撤销的项目编辑"],
  ["Ctrl + C / X / V", "复制 / 剪切 / 粘贴节点及节点间的连线"],
  ["Ctrl + S / O", "保存 / 打开项目"],
  ["Ctrl + Shift + S", "另存为本地或云端项目"],
  ["Ctrl + F", "搜索项目中的节点、属性名称或 Comment"],
  ["F", "聚焦选中对象"],
  ["F3 / Shift + F3", "跳转到下一个 / 上一个匹配"],
  ["Alt + ↑ / ↓", "聚焦端口或属性名称后调整顺序"],
  ["中键拖动 / 滚轮", "平移 / 缩放画布"],
  ["Esc", "取消连线或剪切，关闭面板或退出全屏"],
];
