// A one-line field for a user's text, which a valid project may hold at
// megabytes (a node's title, say). The field always holds the whole text: a
// text longer than headings show is held by a text area one row high, since
// the web view's text inputs keep no more than 524,288 characters. Such a
// text is laid out only while its field has the focus (laying out megabytes
// takes the web view seconds each time the field is shown), and meanwhile
// the field shows it cut, as headings do. The area wraps the text: the web
// view lays out megabytes in one line several times slower.
import { useLayoutEffect, useRef, useState, type ChangeEvent, type FocusEvent, type InputHTMLAttributes, type KeyboardEvent } from "react";
import { shownText, shownTextLength } from "../../document";

type Field = HTMLInputElement | HTMLTextAreaElement;

export interface TextInputProps extends Omit<InputHTMLAttributes<Field>, "type" | "value" | "onChange"> {
  value: string;
  /** The field's text after each change, without line breaks (as a text input keeps it). */
  onText: (text: string) => void;
}

export function TextInput({ value, onText, onFocus, onBlur, onKeyDown, ...rest }: TextInputProps) {
  // While the field has the focus it stays the element it was, whatever its text grows or shrinks to.
  const [kept, setKept] = useState<boolean | undefined>(undefined);
  const long = kept ?? value.length > shownTextLength;
  // The text area's text is put in here, once per new text: React would also
  // write it as the area's content, and read that back, megabytes each time.
  const area = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    if (area.current && area.current.value !== value) area.current.value = value;
  }, [long, value]);
  const handlers = {
    onFocus: (event: FocusEvent<Field>) => {
      setKept(long);
      onFocus?.(event);
    },
    onBlur: (event: FocusEvent<Field>) => {
      setKept(undefined);
      onBlur?.(event);
    },
    onChange: (event: ChangeEvent<Field>) => {
      const text = event.currentTarget.value;
      onText(long && /[\r\n]/.test(text) ? text.replace(/[\r\n]/g, "") : text);
    },
    onKeyDown: (event: KeyboardEvent<Field>) => {
      onKeyDown?.(event);
      // One line: Enter adds no line break.
      if (long && event.key === "Enter" && !event.defaultPrevented) event.preventDefault();
    },
  };
  if (!long) {
    return (
      <span className="text-input">
        <input type="text" value={value} {...rest} {...handlers} />
      </span>
    );
  }
  return (
    <span className="text-input long-text">
      <textarea ref={area} rows={1} {...rest} {...handlers} />
      <span className="text-input-shown" aria-hidden="true">
        {shownText(value)}
      </span>
    </span>
  );
}
