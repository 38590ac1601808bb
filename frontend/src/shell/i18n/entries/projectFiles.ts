// Dictionary entries of project files and drafts.
export const projectFileEntries: ReadonlyArray<readonly [string, string]> = [
  ["当前浏览器无法直接写回「{0}」，请使用「另存为」。", "Use Save as to save a copy of “{0}” in this browser."],
  ["导入项目文件", "Import project file"],
  [
    "无法在浏览器存储中保留未保存的草稿，较早的草稿已删除。",
    "The unsaved draft could not be kept in browser storage, and the older draft was removed.",
  ],
  ["无法读取本地草稿，其原始内容已另行保留。", "The local draft could not be read. Its original text was kept separately."],
  ["无法读取本地草稿。", "The local draft could not be read."],
  ["本地草稿的格式无效。", "The local draft is not in a valid format."],
];
