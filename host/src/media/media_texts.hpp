// The messages of the media commands, as the page receives them.
#pragma once

namespace vellicor::media_text {

inline constexpr const char* kInvalidLocalPath = "本地路径无效。";
inline constexpr const char* kInvalidFileLink = "文件链接无效。";
inline constexpr const char* kUseFullPath = "请使用完整的本地路径。";
inline constexpr const char* kRelativeNeedsProject = "相对路径需要已打开或已保存的本地项目。";
inline constexpr const char* kLocateLinkedFile = "无法定位链接文件：";  // + the system's text
inline constexpr const char* kRunsProgram = "链接不能直接运行程序、脚本或快捷方式。";
inline constexpr const char* kLinkTypeRefused = "这个链接类型无法打开。";
inline constexpr const char* kSystemCannotOpen = "系统无法打开此链接，请检查默认程序设置。";
inline constexpr const char* kUnsupportedImage = "本地图片格式不受支持。";
inline constexpr const char* kReadImage = "无法读取图片：";  // + the system's text
inline constexpr const char* kNotImageFile = "图片路径必须指向图片文件。";
inline constexpr const char* kInvalidPngExport = "Invalid PNG export data.";

}  // namespace vellicor::media_text
