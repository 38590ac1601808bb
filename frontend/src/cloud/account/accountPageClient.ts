// The account client's functions the account page calls, given to the page
// through a context: the real client unless a provider gives another.
import { createContext, useContext } from "react";
import * as accountClient from "../accountClient";
import type {
  CloudSession,
  CloudUser,
  LoginHistoryPage,
  LoginHistoryQuery,
  NewUser,
  SessionInfo,
  UserBatchResult,
  UserChanges,
  UserDirectory,
} from "../schemas";

export interface AccountPageClient {
  fetchSession(session: CloudSession): Promise<SessionInfo>;
  changePassword(session: CloudSession, currentPassword: string, newPassword: string): Promise<CloudSession>;
  fetchUserDirectory(session: CloudSession): Promise<UserDirectory>;
  createUser(session: CloudSession, user: NewUser): Promise<CloudUser>;
  createUsersBatch(session: CloudSession, users: readonly NewUser[]): Promise<UserBatchResult>;
  updateUser(session: CloudSession, id: string, changes: UserChanges): Promise<CloudUser>;
  updateUsersSettings(
    session: CloudSession,
    userIds: readonly string[],
    settings: { active: boolean } | { ipAllowlist: readonly string[] },
  ): Promise<CloudUser[]>;
  deleteUser(session: CloudSession, id: string): Promise<void>;
  fetchLoginHistory(session: CloudSession, query: LoginHistoryQuery): Promise<LoginHistoryPage>;
  fetchIpAllowlist(session: CloudSession, userId: string): Promise<string[]>;
  saveIpAllowlist(session: CloudSession, userId: string, ips: readonly string[]): Promise<void>;
}

export const AccountClientContext = createContext<AccountPageClient>(accountClient);

export function useAccountClient(): AccountPageClient {
  return useContext(AccountClientContext);
}

/** The message of a failure, as the page shows it before translation. */
export function failureMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
