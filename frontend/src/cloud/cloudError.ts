// The one error every call of the account client fails with: the text to
// show as its message, a code for telemetry, and the HTTP status when a
// reply was involved.

export class CloudError extends Error {
  readonly code: string;
  readonly status?: number;

  constructor(code: string, message: string, status?: number) {
    super(message);
    this.name = "CloudError";
    this.code = code;
    if (status !== undefined) this.status = status;
  }
}

export const invalidResponseMessage = "服务器返回了不兼容的响应。";
export const invalidSessionMessage = "云端会话文件无效，请重新登录。";
export const upgradeRequiredMessage = "请更新云端服务端以支持项目内嵌节点库。";
export const batchSizeMessage = "每批可添加 1 至 100 个用户。";
export const invalidQuotaMessage = "云端项目上限需要是非负整数。";
export const invalidStorageQuotaMessage = "云端容量上限需要是有效的非负 MiB 数值。";
/** Translated when made, with the status. */
export const httpErrorMessage = "云端请求失败（HTTP {0}）。";
/** Translated when made, with the service's origin. */
export const unreachableMessage = "无法连接到服务器 {0}。请检查地址和服务器状态。";
