// The library's messages: Chinese source texts, translated only when shown.
export const invalidLibraryPathMessage = "节点库路径包含无效的文件夹或文件名。";
export const invalidNodeJsonMessage = "节点文件不是有效的 JSON。";
export const readOnlyGroupMessage = "系统节点分组为只读。";
export const duplicateIdMessage = "节点库已存在同 ID 定义，请刷新后再试。";
export const changedDefinitionMessage = "待保存节点的库文件已变化，请刷新后再试。";
export const unknownActionMessage = "未知的节点库操作。";
export const missingDefinitionMessage = "缺少节点定义。";
export const fileExistsPrefix = "节点文件已存在 ";
export const cannotMovePrefix = "无法移动节点文件 ";
export const groupNotEmptyMessage = "分组仍包含文件。";
export const builtinNotRemovableMessage = "系统节点无法删除。";
export const cloudCopyFailedMessage = "写入本机的云端节点库副本失败。";
export const unreadableFileMessage = "节点文件无法读取";
/** Two library files that hold one node id, named so that the user can remove one of them. */
export const duplicateIdFilesPrefix = "两个节点文件的 ID 相同，请删除其中一个：";
export const duplicateIdFilesMessage = (first: string, second: string) => `${duplicateIdFilesPrefix}${first}, ${second}`;
export const itemExistsPrefix = "节点库已存在同名项目 ";
export const goneFromLibraryMessage = "节点已不在当前库中，请刷新后再试。";
export const unreadableSavedMessage = "待保存节点的库文件无法读取。";
export const noLibraryFolderMessage = "请先打开节点库目录。";
export const signInFirstMessage = "请先登录云端。";
