// The panel's form that names a new library folder or a new preset.
import { useEffect, useRef, type FormEvent } from "react";
import { Plus } from "lucide-react";
import { translate, translateMessage } from "../../shell/i18n";

export interface CreateFormState {
  kind: "folder" | "node";
  /** The folder a new preset goes to; a folder is typed as a full path. */
  folder: string;
  name: string;
  error?: string;
}

export interface LibraryCreateFormProps {
  form: CreateFormState;
  busy: boolean;
  /** Grows each time the input should take the focus again. */
  focusKey: number;
  onChange: (name: string) => void;
  onSubmit: () => void;
  onCancel: () => void;
}

export function LibraryCreateForm({ form, busy, focusKey, onChange, onSubmit, onCancel }: LibraryCreateFormProps) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
  }, [focusKey, form.kind, form.folder]);
  const folder = form.kind === "folder";
  const errorId = "library-form-error";
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <form className="library-group-form" onSubmit={submit}>
      <input
        ref={input}
        value={form.name}
        aria-label={translate(folder ? "节点库分组名称" : "预定义节点名称")}
        placeholder={folder ? translate("分组名称或 分组/子组") : translate("预定义节点名称")}
        aria-invalid={form.error !== undefined}
        aria-describedby={form.error !== undefined ? errorId : undefined}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          event.preventDefault();
          event.stopPropagation();
          event.nativeEvent.stopImmediatePropagation();
          if (!busy) onCancel();
        }}
      />
      <button
        type="submit"
        className="icon-button"
        aria-label={translate(folder ? "创建节点库分组" : "创建预定义节点")}
        title={translate(folder ? "创建节点库分组" : "创建预定义节点")}
        disabled={busy || form.name.trim() === ""}
      >
        <Plus size={17} strokeWidth={1.8} aria-hidden="true" />
      </button>
      {form.error !== undefined && (
        <p className="library-form-error" id={errorId} role="alert">
          {translateMessage(form.error)}
        </p>
      )}
    </form>
  );
}
