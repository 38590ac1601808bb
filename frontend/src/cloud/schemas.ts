// What the account service may answer, checked before anything uses it. Keys
// not named here are dropped; absent keys take the defaults shown.
import { z } from "zod";

export const projectQuotaMax = 4294967295;
export const mebibyte = 1048576;
export const userBatchSize = 100;
export const loginHistoryPageSize = 200;
/** 9999-12-31T23:59:59Z. */
const latestExpiry = 253402300799;

/** The furthest second from 1970 on either side that a Date holds (100,000,000 days), so that every time shown can be formatted. */
export const dateEpochLimit = 8_640_000_000_000;

const epochSeconds = z.int().min(-dateEpochLimit).max(dateEpochLimit);
const nullableEpoch = epochSeconds.nullable().default(null);
/** 8-4-4-4-12 hex in either case, version 1 to 8, variant 8, 9, a or b; or the nil and the max UUID. */
export const uuidPattern =
  /^(?:[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}|0{8}-0{4}-0{4}-0{4}-0{12}|f{8}-f{4}-f{4}-f{4}-f{12})$/i;
const uuid = z.string().regex(uuidPattern);

export const cloudUserSchema = z.object({
  id: uuid,
  username: z.string(),
  role: z.enum(["admin", "user"]),
  maxProjects: z.int().min(0).max(projectQuotaMax).nullable().default(null),
  maxStorageBytes: z.int().min(0).max(Number.MAX_SAFE_INTEGER).nullable().default(null),
  active: z.boolean().default(true),
  usedStorageBytes: z.int().min(0).optional(),
  createdAt: nullableEpoch,
  loginLockedUntil: nullableEpoch,
  expiresAt: z.int().min(0).max(latestExpiry).nullable().default(null),
});
export type CloudUser = z.infer<typeof cloudUserSchema>;

export const sessionInfoSchema = cloudUserSchema.extend({ timeZone: z.string().default("UTC") });
export type SessionInfo = z.infer<typeof sessionInfoSchema>;

const token = z.string().regex(/^[0-9a-f]{64}$/);

export const loginReplySchema = z.object({ user: cloudUserSchema, token, firstLogin: z.boolean().default(false) });
export const passwordReplySchema = z.object({ user: cloudUserSchema, token });

/** The signed-in account. Held in memory by the root component only; never stored. */
export interface CloudSession {
  server: string;
  user: CloudUser;
  token: string;
}

export const cloudProjectSummarySchema = z.object({
  id: uuid,
  name: z.string(),
  revision: z.int().min(1),
  updatedAt: epochSeconds,
});
export type CloudProjectSummary = z.infer<typeof cloudProjectSummarySchema>;

export const cloudProjectListSchema = z.array(cloudProjectSummarySchema);
export const cloudProjectSchema = z.object({ project: cloudProjectSummarySchema, document: z.unknown() });

export const cloudLibrarySchema = z.object({
  revision: z.int().min(0),
  folders: z.array(z.string()),
  files: z.array(z.object({ path: z.string(), contents: z.string() })),
});
export type CloudLibrary = z.infer<typeof cloudLibrarySchema>;

export const apiErrorBodySchema = z.object({ code: z.string(), message: z.string() });

export const loginResults = ["success", "invalid_credentials", "disabled", "locked", "expired"] as const;
export type LoginResult = (typeof loginResults)[number];

export const loginHistoryEntrySchema = z
  .object({
    id: z.int().min(1),
    username: z.string(),
    ip: z.string(),
    occurredAt: epochSeconds,
    result: z.enum(loginResults),
    reason: z.literal("expired").optional(),
  })
  .transform(({ reason, ...entry }) => (reason === "expired" ? { ...entry, result: "expired" as const } : entry));
export type LoginHistoryEntry = z.infer<typeof loginHistoryEntrySchema>;

export const loginHistoryPageSchema = z.object({
  entries: z.array(loginHistoryEntrySchema),
  nextBefore: z.int().min(1).nullable(),
  timeZone: z.string().default("UTC"),
});
export type LoginHistoryPage = z.infer<typeof loginHistoryPageSchema>;

export const ipAllowlistSchema = z.object({ ips: z.array(z.string()) });

export const userDirectorySchema = z.object({
  users: z.array(cloudUserSchema),
  serverTime: epochSeconds,
  timeZone: z.string(),
});
export type UserDirectory = z.infer<typeof userDirectorySchema>;

export const userBatchResultSchema = z.object({
  users: z.array(cloudUserSchema),
  errors: z.array(z.object({ index: z.int().min(0), code: z.string(), message: z.string() })),
});
export type UserBatchResult = z.infer<typeof userBatchResultSchema>;

export const cloudUserListSchema = z.array(cloudUserSchema);

/** The body that creates one account; batch elements carry the first four keys only. */
export interface NewUser {
  username: string;
  password: string;
  maxProjects: number | null;
  maxStorageBytes: number | null;
  expiresAt?: number;
  role?: "admin";
}

/** The keys an update may change; absent keys are kept. */
export interface UserChanges {
  username?: string;
  maxProjects?: number | null;
  maxStorageBytes?: number | null;
  expiresAt?: number | null;
  password?: string;
  role?: "admin" | "user";
  active?: boolean;
}

export interface LoginHistoryQuery {
  username?: string;
  ip?: string;
  result?: LoginResult;
  from?: number;
  to?: number;
  pageSize?: number;
  before?: number;
}
