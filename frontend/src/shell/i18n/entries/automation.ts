// Texts of the automation replies: the ones given in the interface language,
// and the messages sent to the driving program as their source texts.
export const automationEntries: ReadonlyArray<readonly [string, string]> = [
  ["预定义节点定义不同：{0}", "Preset definitions differ: {0}"],
  ["画布尚未就绪。", "The canvas is not ready yet."],
  ["请等待当前文件操作或拖动结束，并关闭云端面板。", "Finish the current file operation or drag and close the cloud panel."],
  ["此节点不支持 in=out。", "This node does not support in=out."],
];
