// The messages of a refused document. They are Chinese source texts that the
// shell translates when it shows them; the prefixes are completed with the
// faulty value and the node's name before they are thrown.
import { formatTags } from "./formatTags";

export const unknownNodeTypePrefix = "未知节点类型 ";
export const unsupportedKindPrefix = "不支持的节点类型 ";
export const unknownTemplatePrefix = "项目引用了未知的预定义节点 ";

export const notANodeMessage = "文件不是 Vellicor 节点。";
export const notAProjectMessage = "文件不是 Vellicor 项目。";
export const invalidJsonMessage = "项目文件不是有效的 JSON。";
export const jsonTooDeepMessage = "项目文件的嵌套超过 127 层。";
export const unpairedSurrogateMessage = "项目中有文本含不成对的 Unicode 代理字符。";
export const numberOutOfRangeMessage = "项目中有数字超出可保存的范围。";
export const packTooDeepMessage = "无法打包：打包后项目的嵌套将超过项目文件允许的 127 层。";
export const pasteTooDeepMessage = "无法粘贴：粘贴后项目的嵌套将超过项目文件允许的 127 层。";
export const addTooDeepMessage = "无法添加节点：添加后项目的嵌套将超过项目文件允许的 127 层。";
export const invalidProjectMessage = "项目内容不完整，或包含无效的节点、端口或视图。";
export const invalidNodeFileMessage = "节点文件内容不完整，或包含无效的节点或端口。";
export const duplicateIdsMessage = "项目中存在重复的标识。";
export const missingGroupMessage = "项目中的节点引用了不存在的分组。";
export const invalidInterfaceMessage = "项目中的 Input 或 Output 接口定义无效。";
export const interfaceCountMessage = "每个打包节点必须包含一个 Input 和一个 Output 接口。";
export const invalidWireMessage = "项目中存在重复的连接或失效的端口引用。";
export const frameCycleMessage = "项目中的分组存在循环嵌套。";
export const duplicateTemplateIdsMessage = "项目中存在重复的模板标识。";
export const duplicateCanvasOrGroupIdsMessage = "项目中存在重复的画布或节点库分组标识。";
export const missingLibraryGroupMessage = "有预定义节点引用了不存在的节点库分组。";
export const commentSizeMessage = "说明尺寸只能用于 Comment 节点。";
export const inEqualsOutMessage = "启用 in=out 的节点必须具有一致的输入和输出端口。";
export const dotPortsMessage = "Dot 需要各一个同类型的无名称输入和输出端口。";
export const commentPortsMessage = "{0}需要各一个无名称的 {1} 输入和输出端口。";
export const imageSettingsMessage = "图片设置只能用于图片节点。";
export const tableDataMessage = "表格节点与表格数据不匹配。";
export const tableSizeMessage = "表格尺寸只能用于表格节点。";
export const duplicatePortIdsMessage = "节点或模板中存在重复的端口标识。";
export const packedPortsMessage = "打包节点的端口与内部 Input、Output 接口不一致。";
export const removedInputEdgesMessage = "每个输入端口保留最后一条连线，已移除 {0} 条多余连线。";

const supportedVersion = {
  project: formatTags.projectFormat.version,
  node: formatTags.nodeFormat.version,
} as const;

/** The message for a document version that is not the supported one. */
export function versionErrorMessage(section: "project" | "node", value: unknown): string {
  if (typeof value !== "number" || !Number.isSafeInteger(value) || value < 1) {
    return section === "project" ? "项目文件版本号无效。" : "节点文件版本号无效。";
  }
  const prefix = section === "project" ? "不支持的项目文件版本（文件 / 支持）：" : "不支持的节点文件版本（文件 / 支持）：";
  return prefix + String(value) + " / " + supportedVersion[section];
}
