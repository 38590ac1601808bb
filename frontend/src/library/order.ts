// The one text order of the library: the page's locale-aware comparison
// without options, through a single collator.
let collator: Intl.Collator | undefined;

export function compareText(a: string, b: string): number {
  collator ??= new Intl.Collator();
  return collator.compare(a, b);
}

export const byPath = <T extends { path: string }>(a: T, b: T) => compareText(a.path, b.path);
