// Ids unique within the page that are safe inside url(#…) references and in
// serialised SVG: letters, digits and hyphens only.
import { useState } from "react";

let counter = 0;

export function nextPlainId(prefix: string): string {
  counter += 1;
  return `${prefix}-${counter}`;
}

/** One plain id for the lifetime of the component. */
export function usePlainId(prefix: string): string {
  const [id] = useState(() => nextPlainId(prefix));
  return id;
}
