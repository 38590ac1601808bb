// Where the open document came from, kept as its source text and
// translated where it is shown.
export const fileStates = [
  "未打开项目",
  "本地草稿",
  "示例项目",
  "新项目",
  "已打开",
  "已保存",
  "已下载",
  "已云端保存",
  "已打开云端项目",
  "云端项目已删除",
] as const;

export type FileState = (typeof fileStates)[number];

/** A project is open unless the label says none is. */
export function hasOpenProject(state: FileState): boolean {
  return state !== "未打开项目";
}
