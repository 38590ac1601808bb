// A row or column count: reported as typed when it is a valid count that
// differs from the stored one; anything else stays in the field until the
// field is left, which shows the stored count again.
import { useState } from "react";
import { tableCountSchema, tableLimit } from "../../document";

export interface CountFieldProps {
  label: string;
  value: number;
  onChange: (count: number) => void;
}

/** True when the text already reads as the count, so an outside change leaves it alone. */
function readsAs(text: string, count: number): boolean {
  return text.trim() !== "" && Number(text) === count;
}

export function CountField({ label, value, onChange }: CountFieldProps) {
  const [text, setText] = useState(() => String(value));
  const [shownValue, setShownValue] = useState(value);
  if (shownValue !== value) {
    setShownValue(value);
    if (!readsAs(text, value)) setText(String(value));
  }
  return (
    <label className="count-field">
      <span>{label}</span>
      <input
        type="number"
        min={1}
        max={tableLimit}
        value={text}
        onChange={(event) => {
          const input = event.currentTarget;
          setText(input.value);
          const count = input.valueAsNumber;
          if (tableCountSchema.safeParse(count).success && count !== value) onChange(count);
        }}
        onBlur={() => setText(String(value))}
        onKeyDown={(event) => {
          if (event.key === "Enter") event.currentTarget.blur();
        }}
      />
    </label>
  );
}
