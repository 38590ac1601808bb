// The one text order of the library: the page's locale-aware comparison
// without options, through a single collator.
let collator: Intl.Collator | undefined;

export function compareText(a: string, b: string): number {
  collator ??= new Intl.Collator();
  return collator.compare(a, b);
}

/**
 * Makes the collator ahead of its first comparison: making it loads the
 * locale's collation data (several milliseconds), which would otherwise fall
 * into the first sort of a project's presets, inside the open of a project.
 */
export function prepareTextOrder(): void {
  collator ??= new Intl.Collator();
}

export const byPath = <T extends { path: string }>(a: T, b: T) => compareText(a.path, b.path);
