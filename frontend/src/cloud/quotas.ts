// The administration forms' limits as typed: a project count, and storage in
// MiB turned into bytes with decimal arithmetic (no floating point).
import { CloudError, invalidQuotaMessage, invalidStorageQuotaMessage } from "./cloudError";
import { mebibyte, projectQuotaMax } from "./schemas";

/** Blank: no limit (null); else digits only, 0 to 4294967295. */
export function parseProjectQuota(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  if (!/^\d+$/.test(trimmed) || BigInt(trimmed) > BigInt(projectQuotaMax)) throw new CloudError("INVALID_QUOTA", invalidQuotaMessage);
  return Number(trimmed);
}

/** Blank: no limit (null); else MiB as digits with an optional fraction, rounded half up to whole bytes. */
export function parseStorageQuota(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const match = /^(\d+)(?:\.(\d+))?$/.exec(trimmed);
  if (!match) throw new CloudError("INVALID_STORAGE_QUOTA", invalidStorageQuotaMessage);
  const fraction = match[2] ?? "";
  const scale = 10n ** BigInt(fraction.length);
  const scaled = BigInt(match[1] + fraction) * BigInt(mebibyte);
  const bytes = (scaled * 2n + scale) / (2n * scale);
  if (bytes > BigInt(Number.MAX_SAFE_INTEGER) || (bytes === 0n && scaled > 0n)) {
    throw new CloudError("INVALID_STORAGE_QUOTA", invalidStorageQuotaMessage);
  }
  return Number(bytes);
}
