// Ids of new objects: a kind prefix, "-" and 32 lower-case hexadecimal digits
// from the platform's cryptographic random source.

export type IdPrefix = "node" | "group" | "link" | "port" | "canvas" | "template" | "library" | "input" | "output";

export function newId(prefix: IdPrefix | string): string {
  const words = crypto.getRandomValues(new Uint32Array(4));
  let digits = "";
  for (const word of words) digits += word.toString(16).padStart(8, "0");
  return prefix + "-" + digits;
}
