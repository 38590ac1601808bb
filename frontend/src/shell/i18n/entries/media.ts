// Dictionary entries of images, links and the PNG export.
export const mediaEntries: ReadonlyArray<readonly [string, string]> = [
  ["请输入本地图片路径、共享路径或 HTTP/HTTPS 图片地址。", "Enter a local path, a shared path, or an HTTP/HTTPS image address."],

  // The host's answers about local paths, links and pictures.
  ["本地路径无效。", "Invalid local path."],
  ["文件链接无效。", "Invalid file link."],
  ["请使用完整的本地路径。", "Use a full local path."],
  ["链接不能直接运行程序、脚本或快捷方式。", "Links cannot run programs, scripts, or shortcuts directly."],
  ["这个链接类型无法打开。", "This link type cannot be opened."],
  ["系统无法打开此链接，请检查默认程序设置。", "The system could not open the link. Check your default app settings."],
  ["本地图片格式不受支持。", "Unsupported local image format."],
  ["图片路径必须指向图片文件。", "The path must point to an image file."],

  // The picture of an image node and the links of a comment.
  ["在属性面板选择本地图片以预览", "Choose a local image in Properties to preview it"],
  ["无法读取图片", "Unable to read image"],
  ["无法显示图片", "Unable to display image"],
  ["正在加载图片…", "Loading image…"],
  ["在属性面板添加图片", "Add an image in the properties panel"],
  ["请在桌面客户端打开本地文件链接。", "Use the desktop client to open local file links."],

  // The image editor.
  ["图片文件为空或格式不受支持。", "The image is empty or its format is unsupported."],
  ["无法嵌入图片。", "Unable to embed the image."],
  ["无法读取链接图片以嵌入。请检查图片权限或选择本地图片。", "Unable to read the linked image. Check its permissions or choose a local image."],
  ["请先选择用于此链接的本地图片。", "Choose a local image for this link first."],
  ["图片路径", "Image path"],
  ["本地路径或 https://…", "Local path or https://…"],
  ["使用链接", "Use link"],
  ["选择本地图片", "Choose local image"],
  ["嵌入图片到项目", "Embed image in project"],
  ["图片已嵌入项目。单击后仅保存图片链接。", "The image is embedded. Click to save only its link."],
  ["单击将图片内容保存到项目文件。", "Click to save the image data in the project file."],
  ["取消嵌入前请填写图片链接。", "Enter an image link before removing the embedded copy."],
  ["清除图片", "Clear image"],
  ["已嵌入", "Embedded"],
  ["仅保存图片链接", "Only the image link is saved"],
  ["选择用于链接的图片文件", "Select image file to link"],
  ["请选择受支持的图片文件。", "Select a supported image file."],

  // The PNG export.
  ["当前画布没有可导出的内容。", "There is no content to export on this canvas."],
  ["水平留边（%）", "Horizontal margin (%)"],
  ["垂直留边（%）", "Vertical margin (%)"],
  ["按内容宽高的百分比在对应两侧留边。", "Add a margin to each side as a percentage of the content width or height."],
  ["图片尺寸：{0} × {1} 像素", "Image size: {0} × {1} pixels"],
  ["请调整留边，确保图片尺寸有效。", "Adjust the margins to get a valid image size."],
  ["导出 PNG", "Export PNG"],
  ["正在导出…", "Exporting…"],
  ["无法导出 PNG：{0}", "Could not export PNG: {0}"],
  ["无法生成 PNG 图片。", "Could not generate the PNG image."],
  ["导出时无法读取此图片", "Image unavailable for export"],
];
