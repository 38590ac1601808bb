// The in-place text editor of the canvas, table cells and tab names. It
// takes the focus when it appears, commits a changed text once (Enter, or
// Ctrl/Meta+Enter when multi-line, or losing the focus) and closes; Escape
// closes without a report. Keys typed while an input method composes are
// left to it. A one-line text longer than headings show is edited in a text
// area one row high, since the web view's text inputs keep no more than
// 524,288 characters (a valid project may hold a name of megabytes).
import { useEffect, useRef, type HTMLAttributes, type KeyboardEvent, type RefObject, type SyntheticEvent } from "react";
import { shownTextLength } from "../../document";

/** Properties passed on to the field; the editor's own handlers are not replaced. */
type FieldProps = Omit<
  HTMLAttributes<HTMLElement>,
  "className" | "defaultValue" | "onFocus" | "onBlur" | "onKeyDown" | "onClick" | "onDoubleClick" | "aria-label"
>;

export interface InlineEditProps extends FieldProps {
  value: string;
  label: string;
  className?: string;
  multiline?: boolean;
  onCommit: (text: string) => void;
  onClose: () => void;
}

type Field = HTMLInputElement | HTMLTextAreaElement;

export function InlineEdit({ value, label, className, multiline = false, onCommit, onClose, ...rest }: InlineEditProps) {
  const field = useRef<Field>(null);
  const finished = useRef(false);
  const latest = useRef({ value, onCommit, onClose });
  latest.current = { value, onCommit, onClose };

  useEffect(() => {
    field.current?.focus();
  }, []);

  const finish = (typed?: string) => {
    if (finished.current) return;
    finished.current = true;
    const { value: shown, onCommit: commit, onClose: close } = latest.current;
    // A one-line text keeps no line breaks, as a text input would not.
    const text = typed !== undefined && !multiline && /[\r\n]/.test(typed) ? typed.replace(/[\r\n]/g, "") : typed;
    if (text !== undefined && text !== shown) commit(text);
    close();
  };

  const onFocus = (event: SyntheticEvent<Field>) => {
    const element = event.currentTarget;
    if (multiline) {
      const end = element.value.length;
      element.setSelectionRange(end, end);
    } else {
      element.select();
    }
  };

  const onKeyDown = (event: KeyboardEvent<Field>) => {
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    const commits = event.key === "Enter" && (!multiline || event.ctrlKey || event.metaKey);
    if (!commits && event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    finish(commits ? event.currentTarget.value : undefined);
  };

  const keep = (event: SyntheticEvent) => event.stopPropagation();
  const props = {
    ...rest,
    className: `inline-edit nodrag nopan nowheel${className ? ` ${className}` : ""}`,
    "aria-label": label,
    defaultValue: value,
    onFocus,
    onBlur: (event: SyntheticEvent<Field>) => finish(event.currentTarget.value),
    onKeyDown,
    onClick: keep,
    onDoubleClick: keep,
  };
  if (!multiline && value.length > shownTextLength) {
    return <textarea ref={field as RefObject<HTMLTextAreaElement>} {...props} className={`${props.className} one-line`} rows={1} />;
  }
  return multiline ? (
    <textarea ref={field as RefObject<HTMLTextAreaElement>} {...props} />
  ) : (
    <input ref={field as RefObject<HTMLInputElement>} {...props} />
  );
}
