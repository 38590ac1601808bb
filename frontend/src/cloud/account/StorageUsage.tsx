// The used and remaining cloud storage of one account.
import { translate, useLanguage } from "../../shell/i18n";
import type { CloudUser } from "../schemas";
import { formatExactBytes, formatStorage } from "./storageText";

export function StorageUsage({ user }: { user: Pick<CloudUser, "usedStorageBytes" | "maxStorageBytes"> }) {
  useLanguage();
  const limit = user.maxStorageBytes;
  const used = user.usedStorageBytes;
  if (used === undefined) {
    return (
      <div className="storage-usage storage-usage-unavailable">
        <span>{translate("容量数据暂不可用")}</span>
        <span>{translate("上限 {0}", formatStorage(limit))}</span>
      </div>
    );
  }
  const remaining = limit === null ? null : Math.max(0, limit - used);
  const usedText = translate("已用 {0}", formatStorage(used));
  const remainingText = translate("剩余 {0}", formatStorage(remaining));
  return (
    <div className="storage-usage">
      <div className="storage-usage-numbers">
        <span title={translate("已用 {0}", formatExactBytes(used))}>
          <strong>{usedText}</strong>
          {limit !== null && ` / ${formatStorage(limit)}`}
        </span>
        <span title={remaining === null ? undefined : translate("剩余 {0}", formatExactBytes(remaining))}>{remainingText}</span>
      </div>
      {limit === null ? (
        <div className="storage-usage-unlimited" aria-hidden="true" />
      ) : (
        <progress
          aria-label={translate("云端项目容量")}
          aria-valuetext={`${usedText} · ${remainingText}`}
          max={Math.max(1, limit)}
          value={Math.min(used, limit)}
        />
      )}
    </div>
  );
}
