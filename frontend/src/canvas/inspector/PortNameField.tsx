// A port's name, reported keystroke by keystroke. A name that another port
// of the same side already has is held here, marked invalid, and is reported
// only when the field is left (the root component refuses it) or dropped
// with Escape.
import { useState, type KeyboardEvent } from "react";
import { isPortNameTaken, type Port } from "../../document";
import { TextInput } from "./TextInput";

export interface PortNameFieldProps {
  label: string;
  placeholder: string;
  port: Port;
  /** The ports of the port's side. */
  ports: readonly Port[];
  onRename: (name: string) => void;
}

function composing(event: KeyboardEvent): boolean {
  return event.nativeEvent.isComposing || event.keyCode === 229;
}

export function PortNameField({ label, placeholder, port, ports, onRename }: PortNameFieldProps) {
  const [pending, setPending] = useState<string | null>(null);
  return (
    <TextInput
      aria-label={label}
      placeholder={placeholder}
      value={pending ?? port.name}
      aria-invalid={pending !== null}
      onText={(text) => {
        if (isPortNameTaken(ports, text, port.id)) {
          setPending(text);
          return;
        }
        setPending(null);
        onRename(text);
      }}
      onBlur={() => {
        if (pending === null) return;
        setPending(null);
        onRename(pending);
      }}
      onKeyDown={(event) => {
        if (pending === null || composing(event)) return;
        if (event.key === "Enter") {
          event.preventDefault();
          event.stopPropagation();
          event.currentTarget.blur();
        } else if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          setPending(null);
        }
      }}
    />
  );
}
