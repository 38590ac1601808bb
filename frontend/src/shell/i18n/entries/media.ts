// Dictionary entries of images and links.
export const mediaEntries: ReadonlyArray<readonly [string, string]> = [
  ["请输入本地图片路径、共享路径或 HTTP/HTTPS 图片地址。", "Enter a local path, a shared path, or an HTTP/HTTPS image address."],
];
