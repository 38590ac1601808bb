// Messages of the desktop host's file and project commands, shown through
// translateMessage when a command fails.
export const hostEntries: ReadonlyArray<readonly [string, string]> = [
  ["原项目路径不是可写文件。", "The original project file is not writable."],
  ["无法确定项目所在的文件夹。", "Unable to locate the project folder."],
  ["项目路径必须为绝对路径。", "The project path must be absolute."],
  [
    "同名项目已存在，请在保存对话框中明确选择该文件。",
    "A project with this name exists. Select it in the Save dialog to replace it.",
  ],
  ["项目路径不是有效的 UTF-8 文本。", "The project path is not valid UTF-8 text."],
  ["无法显示文件对话框：没有可用的窗口。", "Unable to show the file dialog: no window is available."],
  ["另存为的位置已失效，请重新另存为。", "The place chosen to save the copy is no longer valid. Use Save as again."],
  [
    "自动化文件夹必须属于当前用户，且其他用户不可写入。",
    "The automation folder must belong to the current user and must not be writable by others.",
  ],
  ["命令内容过大：", "The command's data is too large: "],
  ["命令请求无效。", "The command request is invalid."],
];
