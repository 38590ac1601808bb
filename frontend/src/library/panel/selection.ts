// The panel's selection of entries: a click picks, Ctrl or Meta toggles, and
// Shift takes the range from the anchor in the order the entries are shown.

export interface PanelSelection {
  ids: ReadonlySet<string>;
  anchor?: string;
}

export interface EntryClick {
  id: string;
  shift: boolean;
  /** Ctrl or Meta. */
  toggle: boolean;
}

/** `shown` is the ids of every entry in screen order. */
export function selectEntry(current: PanelSelection, click: EntryClick, shown: readonly string[]): PanelSelection {
  if (click.shift && current.anchor !== undefined) {
    const from = shown.indexOf(current.anchor);
    const to = shown.indexOf(click.id);
    if (from >= 0 && to >= 0) {
      const range = shown.slice(Math.min(from, to), Math.max(from, to) + 1);
      const ids = new Set(click.toggle ? current.ids : []);
      for (const id of range) ids.add(id);
      return { ids, anchor: current.anchor };
    }
  }
  if (!click.toggle) return { ids: new Set([click.id]), anchor: click.id };
  const ids = new Set(current.ids);
  if (ids.has(click.id)) ids.delete(click.id);
  else ids.add(click.id);
  return { ids, anchor: click.id };
}

/** A touch tap that follows one on the same entry this soon is a double tap. */
export const doubleTapWindow = 400;
