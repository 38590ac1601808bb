// Dictionary entries of the settings dialog: the switch for optional usage
// statistics and what the essential events send.
export const telemetryEntries: ReadonlyArray<readonly [string, string]> = [
  ["关闭设置", "Close settings"],
  ["发送可选使用统计（Telemetry）", "Send optional usage statistics (Telemetry)"],
  [
    "可选统计包含运行环境、功能使用次数、性能和项目规模。取消勾选后停止这些采集，并清除待上传的可选数据。",
    "Optional statistics include environment, feature counts, performance and project size. Uncheck to stop collecting these and remove queued optional data.",
  ],
  [
    "基础活跃和错误诊断始终开启：发送随机安装 ID、会话、版本、时间和错误码，不关联登录账号，不包含项目内容、文件路径或账号凭据。",
    "Basic activity and error diagnostics always remain enabled: random installation ID, session, version, timestamps and error codes. They are not linked to your account and exclude project contents, file paths and credentials.",
  ],
];
