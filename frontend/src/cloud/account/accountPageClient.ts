// The account client's functions the account page calls, given to the page
// through a context so the page can run against any implementation of them.
import { createContext, useContext } from "react";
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

export const AccountClientContext = createContext<AccountPageClient | null>(null);

export function useAccountClient(): AccountPageClient {
  const client = useContext(AccountClientContext);
  if (!client) throw new Error("The account page needs an account client.");
  return client;
}

/** The message of a failure, as the page shows it before translation. */
export function failureMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
