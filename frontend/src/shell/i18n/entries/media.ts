// Dictionary entries of images and links, the host's media messages included.
export const mediaEntries: ReadonlyArray<readonly [string, string]> = [
  ["请输入本地图片路径、共享路径或 HTTP/HTTPS 图片地址。", "Enter a local path, a shared path, or an HTTP/HTTPS image address."],
  ["本地路径无效。", "Invalid local path."],
  ["文件链接无效。", "Invalid file link."],
  ["请使用完整的本地路径。", "Use a full local path."],
  ["链接不能直接运行程序、脚本或快捷方式。", "Links cannot run programs, scripts, or shortcuts directly."],
  ["这个链接类型无法打开。", "This link type cannot be opened."],
  ["系统无法打开此链接，请检查默认程序设置。", "The system could not open the link. Check your default app settings."],
  ["本地图片格式不受支持。", "Unsupported local image format."],
  ["图片路径必须指向图片文件。", "The path must point to an image file."],
];
