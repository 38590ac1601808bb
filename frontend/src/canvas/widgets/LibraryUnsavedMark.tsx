// The mark of a preset that is not saved to the node library.
import { CircleDashed, type LucideProps } from "lucide-react";
import { translate } from "../../shell/i18n";

export function LibraryUnsavedMark({ className, ...rest }: Omit<LucideProps, "ref">) {
  const text = translate("未保存到节点库");
  return (
    <CircleDashed
      size={12}
      role="img"
      aria-label={text}
      {...rest}
      className={className ? `library-unsaved-mark ${className}` : "library-unsaved-mark"}
    >
      <title>{text}</title>
    </CircleDashed>
  );
}
