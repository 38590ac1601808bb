// The arrow style that new wires get, remembered in browser storage as the
// plain style word.
import { arrowStyles, defaultArrowStyle } from "../constants";
import type { ArrowStyle } from "../types";
import { readStored, writeStored } from "./storage";

export const wireArrowStorageKey = "vellicor.wire-arrow";

const knownStyles: ReadonlySet<string> = new Set(arrowStyles);

/** The stored arrow style for new wires; "forward" when none is stored, the word is unknown or storage fails. */
export function readWireArrowPreference(): ArrowStyle {
  const stored = readStored(wireArrowStorageKey);
  return stored !== null && knownStyles.has(stored) ? (stored as ArrowStyle) : defaultArrowStyle;
}

/** Remembers the arrow style for new wires; a storage failure is ignored. */
export function writeWireArrowPreference(style: ArrowStyle): void {
  writeStored(wireArrowStorageKey, style);
}
