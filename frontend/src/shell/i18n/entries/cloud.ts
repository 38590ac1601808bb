// Dictionary entries of the cloud: the account client's messages, the
// account service's own messages, the cloud projects dialog and the cloud
// flows of the root component.
export const cloudEntries: ReadonlyArray<readonly [string, string]> = [
  // The account client.
  ["云端请求失败（HTTP {0}）。", "The cloud request failed (HTTP {0})."],
  ["无法连接到服务器 {0}。请检查地址和服务器状态。", "Unable to reach {0}. Check the server address and status."],
  ["服务器返回了不兼容的响应。", "The server returned an incompatible response."],
  ["云端会话文件无效，请重新登录。", "Invalid cloud session. Sign in again."],
  ["请更新云端服务端以支持项目内嵌节点库。", "Update the cloud server to support project-scoped node libraries."],
  ["每批可添加 1 至 100 个用户。", "A request can add 1 to 100 users."],
  ["云端项目上限需要是非负整数。", "Enter a non-negative whole number for the cloud project limit."],
  ["云端容量上限需要是有效的非负 MiB 数值。", "Enter a valid non-negative amount in MiB for the cloud storage limit."],

  // The account service's messages: sign-in and the session.
  ["登录信息无效或已过期。", "Sign-in credentials are invalid or expired."],
  ["账号已禁用，请联系管理员。", "This account is disabled. Contact an administrator."],
  ["账号已过期，请联系管理员。", "This account has expired. Contact an administrator."],
  ["登录失败次数过多，账号已临时锁定，请在锁定到期后重试。", "Too many failed attempts. This account is temporarily locked. Try again after the lock expires."],
  ["无法识别登录来源 IP。", "The sign-in IP address could not be determined."],
  ["登录服务暂不可用。", "The sign-in service is temporarily unavailable."],
  // Passwords, users and rights.
  ["当前密码不正确。", "The current password is incorrect."],
  ["新密码必须与当前密码不同。", "Choose a password different from your current password."],
  ["无法保存密码。", "Unable to save the password."],
  ["此操作需要管理员权限。", "This action requires administrator access."],
  ["用户不存在。", "User not found."],
  ["用户名已存在。", "The username already exists."],
  ["管理员不能删除自己的账号。", "Administrators cannot delete their own accounts."],
  ["管理员不能禁用自己的账号。", "Administrators cannot disable their own account."],
  ["管理员不能取消自己的管理员权限。", "Administrators cannot remove their own administrator privileges."],
  ["管理员不能将自己的账号过期时间设为过去。", "Administrators cannot set their own account to expire in the past."],
  ["云端容量上限必须是有效的非负字节数。", "The cloud storage limit must be a valid non-negative byte count."],
  ["请先选择账号和批量操作。", "Select accounts and a bulk action first."],
  // IP allowlists and sign-in history.
  ["请输入有效的 IPv4 或 IPv6 地址。", "Enter a valid IPv4 or IPv6 address."],
  ["每个账号最多可以设置 64 个白名单 IP。", "Each account can allowlist up to 64 IP addresses."],
  ["每页登录日志数量须在 1 到 200 之间。", "Sign-in history accepts 1 to 200 entries per page."],
  ["登录结果筛选项无效。", "Invalid sign-in result filter."],
  // Cloud projects.
  ["项目不存在。", "Project not found."],
  ["项目名称无效。", "Invalid project name."],
  ["新建项目时不需要 revision。", "Omit the revision when creating a project."],
  ["更新需要有效的 revision。", "Updating requires a valid revision."],
  ["云端项目已更新，请重新打开后再保存或删除。", "Reopen the updated cloud project before saving or deleting it."],
  ["已达到云端项目数量上限。请删除一个云端项目或联系管理员调整上限。", "Cloud project limit reached. Delete a cloud project or ask an administrator to raise the limit."],
  ["已达到云端项目容量上限。请缩小或删除云端项目，或联系管理员调整上限。", "Cloud storage limit reached. Reduce or delete a cloud project, or ask an administrator to raise the limit."],
  ["存储的项目内容无效。", "The stored project is invalid."],
  ["项目包含无效的预定义节点。", "The project contains an invalid preset."],
  // The cloud library.
  ["云端节点库已更新，请刷新后再试。", "The cloud library changed. Refresh it and try again."],
  ["无法读取或保存云端节点库。", "Unable to read or save the cloud library."],
  ["云端节点库分组路径无效或重复。", "A cloud library folder path is invalid or duplicated."],
  ["云端节点文件路径无效或重复。", "A cloud node file path is invalid or duplicated."],
  ["云端节点文件不是有效的 JSON。", "A cloud node file contains invalid JSON."],
  ["云端预定义节点无效。", "A cloud preset is invalid."],
  ["云端预定义节点 ID 重复。", "A cloud preset ID is duplicated."],
  // Service faults.
  ["数据库不可用。", "The database is unavailable."],
  ["数据库操作失败。", "The database operation failed."],
  ["服务端无法完成请求。", "The server could not complete the request."],
  ["无法完成请求。", "Unable to complete the request."],

  // The cloud projects dialog.
  ["关闭云端面板", "Close cloud panel"],
  ["用户名", "Username"],
  ["密码", "Password"],
  ["登录中…", "Signing in…"],
  ["管理员", "Administrator"],
  ["确认操作", "Confirm action"],
  ["放弃未保存的更改并打开「{0}」？", "Discard unsaved changes and open “{0}”?"],
  ["永久删除云端项目「{0}」？", "Permanently delete the cloud project “{0}”?"],
  ["云端项目名称", "Cloud project name"],
  ["我的云端项目", "My cloud projects"],
  ["刷新", "Refresh"],
  ["还没有云端项目。", "No cloud projects yet."],
  ["打开云端项目 {0}", "Open cloud project {0}"],
  ["删除云端项目 {0}", "Delete cloud project {0}"],
  ["已删除「{0}」。", "Deleted “{0}”."],

  // The cloud flows.
  ["已另存为云端项目", "Saved as a new cloud project"],
  ["下载云端预定义节点失败。", "Could not download the cloud presets."],
  ["已退出登录。", "Signed out."],
  ["已从客户端退出。", "Signed out of this client."],
  ["这是你的首次登录，建议更改初始密码。", "This is your first sign-in. We recommend changing your initial password."],
  ["稍后再改", "Change later"],
  ["更改密码", "Change password"],
];
