// Dictionary entries of the document model: default titles and names, the
// messages of a refused document and the host's document-check texts.
export const documentEntries: ReadonlyArray<readonly [string, string]> = [
  // Default titles and names, translated when they are made.
  ["未命名节点", "Untitled node"],
  ["未命名分组", "Untitled group"],
  ["未命名项目", "Untitled project"],
  ["新分组", "New group"],
  ["数据转换", "Data transformation"],
  ["数据处理示例", "Data processing example"],
  ["打包节点", "Packed node"],
  ["主画布", "Main canvas"],
  ["Comment 节点", "Comment node"],

  // Reading a project or node file.
  ["项目文件不是有效的 JSON。", "The project file is not valid JSON."],
  ["项目文件的嵌套超过 127 层。", "The project file is nested more than 127 levels deep."],
  ["项目中有文本含不成对的 Unicode 代理字符。", "The project contains text with an unpaired Unicode surrogate."],
  ["项目中有数字超出可保存的范围。", "The project contains a number outside the range that can be saved."],
  ["无法打包：打包后项目的嵌套将超过项目文件允许的 127 层。", "Cannot pack: the project would be nested deeper than the 127 levels a project file allows."],
  ["无法粘贴：粘贴后项目的嵌套将超过项目文件允许的 127 层。", "Cannot paste: the project would be nested deeper than the 127 levels a project file allows."],
  ["无法添加节点：添加后项目的嵌套将超过项目文件允许的 127 层。", "Cannot add the node: the project would be nested deeper than the 127 levels a project file allows."],
  ["项目文件版本号无效。", "The project file version is invalid."],
  ["节点文件版本号无效。", "The node file version is invalid."],
  ["项目内容不完整，或包含无效的节点、端口或视图。", "The project is incomplete or contains invalid nodes, ports, or views."],
  ["节点文件内容不完整，或包含无效的节点或端口。", "The node file is incomplete or contains an invalid node or port."],
  ["项目中存在重复的标识。", "The project contains duplicate IDs."],
  ["项目中的节点引用了不存在的分组。", "A node references a missing group."],
  ["项目中的 Input 或 Output 接口定义无效。", "The project contains an invalid Input or Output node."],
  ["每个打包节点必须包含一个 Input 和一个 Output 接口。", "Each packed node requires one Input and one Output node."],
  ["项目中存在重复的连接或失效的端口引用。", "The project contains duplicate connections or invalid port references."],
  ["项目中的分组存在循环嵌套。", "The project contains a group nesting cycle."],
  ["项目中存在重复的模板标识。", "The project contains duplicate template IDs."],
  ["项目中存在重复的画布或节点库分组标识。", "The project contains duplicate canvas or library folder IDs."],
  ["有预定义节点引用了不存在的节点库分组。", "A preset references a missing library folder."],
  ["说明尺寸只能用于 Comment 节点。", "Only comment nodes can have comment dimensions."],
  ["启用 in=out 的节点必须具有一致的输入和输出端口。", "A node with in=out enabled must have matching input and output ports."],
  ["Dot 需要各一个同类型的无名称输入和输出端口。", "A Dot requires one unnamed input and one unnamed output of the same type."],
  ["{0}需要各一个无名称的 {1} 输入和输出端口。", "{0} requires one unnamed {1} input and one unnamed {1} output."],
  ["图片设置只能用于图片节点。", "Image settings apply only to image nodes."],
  ["表格节点与表格数据不匹配。", "Table data does not match the table node."],
  ["表格尺寸只能用于表格节点。", "Table dimensions apply only to table nodes."],
  ["节点或模板中存在重复的端口标识。", "A node or template has duplicate port IDs."],
  ["打包节点的端口与内部 Input、Output 接口不一致。", "The packed node's ports do not match its internal Input and Output nodes."],
  ["每个输入端口保留最后一条连线，已移除 {0} 条多余连线。", "Kept the last connection for each input port and removed {0} extra connections."],

  // Presets and the node library's titles.
  ["节点库中已有同名节点，请使用其他名称。", "A node with this name already exists in the library. Choose a different name."],

  // The host's document checks (shown when the host refuses a document).
  ["项目文件版本不受支持。", "The project file version is unsupported."],
  ["节点文件版本不受支持。", "The node file version is unsupported."],
  ["节点类型不受支持。", "The node kind is unsupported."],
  ["项目缺少引用的预定义节点。", "The project is missing a referenced preset."],
  ["项目包含未知类型的节点。", "The project contains an unknown node type."],
];
