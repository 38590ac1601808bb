// The user form's texts turned into what is sent to the service.
import { CloudError } from "../cloudError";
import { mebibyte } from "../schemas";
import type { CloudUser, NewUser, UserChanges } from "../schemas";
import { parseProjectQuota, parseStorageQuota } from "../quotas";
import { formatInZone, zonedToEpoch } from "./timeZones";

export const invalidExpiryMessage = "账号过期时间无效。";

export interface UserFormValues {
  username: string;
  password: string;
  projects: string;
  storage: string;
  expiresAt: string;
  isAdmin: boolean;
}

/** The storage limit in MiB as first shown: 20 decimals, trailing zeros and point removed. */
export function initialStorageText(bytes: number | null): string {
  if (bytes === null) return "";
  return (bytes / mebibyte).toFixed(20).replace(/0+$/, "").replace(/\.$/, "");
}

/** The expiry as first shown, in the display zone. */
export function initialExpiryText(expiresAt: number | null, zone: string): string {
  return expiresAt === null ? "" : formatInZone(expiresAt, zone);
}

/** The expiry to send: none when empty or unchanged; throws when the text means no valid time. */
export function expiryToSend(text: string, initial: string, zone: string): number | undefined {
  const full = text.length === 16 ? `${text}:00` : text;
  if (full === "" || full === initial) return undefined;
  const epoch = zonedToEpoch(full, zone, "from");
  if (epoch === undefined || epoch <= 0) throw new CloudError("INVALID_EXPIRY", invalidExpiryMessage);
  return epoch;
}

/** The changes of an edited account; the role only when changed and not one's own. */
export function editChanges(values: UserFormValues, user: CloudUser, ownId: string, zone: string): UserChanges {
  const changes: UserChanges = {
    username: values.username,
    maxProjects: parseProjectQuota(values.projects),
    maxStorageBytes: parseStorageQuota(values.storage),
  };
  const expiresAt = expiryToSend(values.expiresAt, initialExpiryText(user.expiresAt, zone), zone);
  if (expiresAt !== undefined) changes.expiresAt = expiresAt;
  if (values.password !== "") changes.password = values.password;
  const role = values.isAdmin ? "admin" : "user";
  if (role !== user.role && user.id !== ownId) changes.role = role;
  return changes;
}

/** The body of a new account. */
export function newUserOf(values: UserFormValues, zone: string): NewUser {
  const user: NewUser = {
    username: values.username,
    password: values.password,
    maxProjects: parseProjectQuota(values.projects),
    maxStorageBytes: parseStorageQuota(values.storage),
  };
  const expiresAt = expiryToSend(values.expiresAt, "", zone);
  if (expiresAt !== undefined) user.expiresAt = expiresAt;
  if (values.isAdmin) user.role = "admin";
  return user;
}

/** The listed account updated field by field with a reply, so keys the reply lacks survive. */
export function mergeUser(old: CloudUser, reply: CloudUser): CloudUser {
  return { ...old, ...reply, usedStorageBytes: reply.usedStorageBytes ?? old.usedStorageBytes };
}

/** A newly created account as listed: no storage used unless the reply says otherwise. */
export function listedNewUser(reply: CloudUser): CloudUser {
  return { ...reply, usedStorageBytes: reply.usedStorageBytes ?? 0 };
}
