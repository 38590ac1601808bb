export * from "./accountClient";
export { CloudError } from "./cloudError";
export { parseProjectQuota, parseStorageQuota } from "./quotas";
export { reportProjectScale } from "./projectScale";
export {
  loginHistoryPageSize,
  mebibyte,
  projectQuotaMax,
  userBatchSize,
  type CloudLibrary,
  type CloudProjectSummary,
  type CloudSession,
  type CloudUser,
  type LoginHistoryEntry,
  type LoginHistoryPage,
  type LoginHistoryQuery,
  type NewUser,
  type SessionInfo,
  type UserBatchResult,
  type UserChanges,
  type UserDirectory,
} from "./schemas";
export { accountServiceBase } from "./serviceTransport";
