// The cascading menu that floats above everything: opened at a point or below
// a button, kept inside the window, with submenus beside their parent, and
// driven by keyboard as well as by pointer.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { createPortal } from "react-dom";
import { ChevronRight } from "lucide-react";
import { shownText } from "../../document";
import { translate } from "../../shell/i18n";
import { usePlainId } from "../plainId";
import { focusableMenuButtons } from "../usePopupMenu";
import { titledAround, withdrawHoverTitles } from "./hoverTitles";
import { isPointAnchor, menuItemKey, menuLevels, type MenuAnchor, type MenuItem, type OpenSubmenu } from "./menuModel";
import { placeWithinWindow, submenuPlace } from "./placement";

export interface ContextMenuProps {
  id?: string;
  anchor: MenuAnchor;
  label: string;
  items: readonly MenuItem[];
  /** The parent unmounts the menu here. */
  onClose: () => void;
}

interface PathState {
  anchor: MenuAnchor;
  entries: readonly OpenSubmenu[];
}

const navigationKeys = new Set(["ArrowDown", "ArrowUp", "Home", "End"]);
const noSubmenus: readonly OpenSubmenu[] = [];

function focusEntry(panel: HTMLElement | null | undefined, which: "first" | "last"): void {
  const buttons = focusableMenuButtons(panel ?? null);
  const button = which === "first" ? buttons[0] : buttons[buttons.length - 1];
  button?.focus();
}

function within(element: Element | null | undefined, target: EventTarget | null): boolean {
  return !!element && target instanceof Node && element.contains(target);
}

export function ContextMenu({ id, anchor, label, items, onClose }: ContextMenuProps) {
  const ownId = usePlainId("context-menu");
  const menuId = id ?? ownId;
  const [pathState, setPathState] = useState<PathState>({ anchor, entries: [] });
  // The latest open path, readable by handlers before the next render.
  const pathRef = useRef<PathState>(pathState);
  const layer = useRef<HTMLDivElement | null>(null);
  const panels = useRef<(HTMLDivElement | null)[]>([]);
  const waitingForFocus = useRef<number | null>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  const path = pathState.anchor === anchor ? pathState.entries : noSubmenus;
  pathRef.current = { anchor, entries: path };
  const levels = useMemo(() => menuLevels(label, items, path), [label, items, path]);
  const anchoredToButton = !isPointAnchor(anchor);

  const setPath = useCallback(
    (entries: readonly OpenSubmenu[]) => {
      const next = { anchor, entries };
      pathRef.current = next;
      setPathState(next);
    },
    [anchor],
  );

  const closeBelow = useCallback(
    (level: number) => {
      const entries = pathRef.current.entries;
      if (entries.length > level) setPath(entries.slice(0, level));
    },
    [setPath],
  );

  const closeAndReturn = useCallback(() => {
    closeRef.current();
    if (anchor.trigger.isConnected) anchor.trigger.focus({ preventScroll: true });
  }, [anchor]);

  const openSubmenu = useCallback(
    (level: number, item: MenuItem, button: HTMLElement, moveFocus: boolean) => {
      const key = menuItemKey(item);
      const entries = pathRef.current.entries;
      if (entries[level]?.id === key && panels.current[level + 1]) {
        if (moveFocus) focusEntry(panels.current[level + 1], "first");
        return;
      }
      if (moveFocus) waitingForFocus.current = level + 1;
      const loaded = typeof item.children === "function" ? item.children() : undefined;
      setPath([...entries.slice(0, level), { id: key, trigger: button, loaded }]);
    },
    [setPath],
  );

  // The hover titles where the menu was opened go while it is open.
  useLayoutEffect(() => withdrawHoverTitles(titledAround(anchor, layer.current)), [anchor]);

  // Level 0: placed when the menu mounts and whenever the anchor is replaced.
  useLayoutEffect(() => {
    const panel = panels.current[0];
    if (!panel) return;
    if (isPointAnchor(anchor)) {
      placeWithinWindow(panel, anchor.x, anchor.y);
    } else {
      const button = anchor.trigger.getBoundingClientRect();
      placeWithinWindow(panel, button.right - panel.getBoundingClientRect().width, button.bottom + 6);
    }
    panel.scrollTop = 0;
    focusEntry(panel, !isPointAnchor(anchor) && anchor.focusLast ? "last" : "first");
  }, [anchor]);

  // Submenus: placed beside their parents after every change of the open path.
  useLayoutEffect(() => {
    for (let level = 0; level < levels.length - 1; level += 1) {
      const parent = panels.current[level];
      const child = panels.current[level + 1];
      if (!parent || !child) break;
      child.style.width = "";
      const entry = path[level]?.trigger;
      const entryTop = entry?.isConnected ? entry.getBoundingClientRect().top : parent.getBoundingClientRect().top;
      const place = submenuPlace(
        parent.getBoundingClientRect(),
        child.getBoundingClientRect().width,
        entryTop,
        window.innerWidth,
        anchoredToButton,
      );
      if (place.width !== undefined) child.style.width = `${place.width}px`;
      placeWithinWindow(child, place.left, place.top);
    }
    const waiting = waitingForFocus.current;
    if (waiting !== null && panels.current[waiting]) {
      waitingForFocus.current = null;
      focusEntry(panels.current[waiting], "first");
    }
  }, [levels, path, anchoredToButton]);

  // Closing from outside: a press elsewhere or a window resize.
  useEffect(() => {
    const onPress = (event: Event) => {
      if (within(layer.current, event.target)) return;
      if (anchoredToButton && within(anchor.trigger, event.target)) return;
      closeRef.current();
    };
    const onResize = () => closeRef.current();
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("resize", onResize);
    };
  }, [anchor, anchoredToButton]);

  const onPanelKeyDown = (level: number, event: KeyboardEvent<HTMLDivElement>) => {
    const consume = () => {
      event.preventDefault();
      event.stopPropagation();
    };
    const panel = panels.current[level];
    switch (event.key) {
      case "Escape":
        consume();
        closeAndReturn();
        return;
      case "Tab":
        closeAndReturn();
        return;
      case "ArrowLeft":
        if (level > 0) {
          consume();
          const opener = pathRef.current.entries[level - 1]?.trigger;
          closeBelow(level - 1);
          opener?.focus();
        } else if (pathRef.current.entries.length > 0) {
          consume();
          closeBelow(0);
        }
        return;
      case "ArrowRight": {
        const button = event.target instanceof HTMLElement ? event.target.closest("[data-context-item]") : null;
        const key = button?.getAttribute("data-context-item");
        const item = levels[level]?.items.find((candidate) => menuItemKey(candidate) === key);
        if (button instanceof HTMLElement && item?.children && !item.disabled && panel?.contains(button)) {
          consume();
          openSubmenu(level, item, button, true);
        }
        return;
      }
    }
    if (!navigationKeys.has(event.key)) return;
    const buttons = focusableMenuButtons(panel ?? null);
    if (buttons.length === 0) return;
    consume();
    closeBelow(level);
    const current = buttons.indexOf(document.activeElement as HTMLButtonElement);
    let next: number;
    if (event.key === "Home") next = 0;
    else if (event.key === "End") next = buttons.length - 1;
    else if (event.key === "ArrowDown") next = current < 0 ? 0 : (current + 1) % buttons.length;
    else next = current < 0 ? buttons.length - 1 : (current - 1 + buttons.length) % buttons.length;
    buttons[next].focus();
  };

  const onEntryPointerEnter = (level: number, item: MenuItem, event: PointerEvent<HTMLButtonElement>) => {
    if (event.pointerType === "touch") return;
    const button = event.currentTarget;
    if (!item.disabled) button.focus({ preventScroll: true });
    if (!item.disabled && item.children) openSubmenu(level, item, button, false);
    else closeBelow(level);
  };

  const onEntryClick = (level: number, item: MenuItem, button: HTMLButtonElement) => {
    if (item.disabled) return;
    if (item.children) {
      openSubmenu(level, item, button, true);
      return;
    }
    closeAndReturn();
    item.run?.();
  };

  panels.current.length = levels.length;

  return createPortal(
    <div
      ref={layer}
      className="context-menu-layer"
      onBlur={(event) => {
        // A menu below a button also closes when the focus leaves for another element.
        const next = event.relatedTarget;
        if (!anchoredToButton || !(next instanceof Element)) return;
        if (within(layer.current, next) || within(anchor.trigger, next)) return;
        closeRef.current();
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      {levels.map((level, index) => {
        const panelId = index === 0 ? menuId : `${menuId}-${index}`;
        const openKey = path[index]?.id;
        const submenuOpen = index < levels.length - 1;
        return (
          <div
            key={index === 0 ? "root" : `${index}:${level.id}`}
            ref={(element) => {
              panels.current[index] = element;
            }}
            id={panelId}
            className={index === 0 && anchoredToButton ? "popup-menu context-menu anchored-menu" : "popup-menu context-menu"}
            role="menu"
            aria-label={shownText(level.label)}
            onKeyDown={(event) => onPanelKeyDown(index, event)}
            onScroll={() => closeBelow(index)}
          >
            {level.items.length === 0 ? (
              <p className="context-empty">{level.emptyLabel ?? translate("没有可添加的节点")}</p>
            ) : (
              level.items.map((item) => {
                const key = menuItemKey(item);
                const expanded = submenuOpen && openKey === key;
                const label = shownText(item.label);
                const description = item.description && shownText(item.description);
                return (
                  <button
                    key={key}
                    type="button"
                    role="menuitem"
                    tabIndex={-1}
                    data-context-item={key}
                    disabled={item.disabled}
                    className={item.danger ? "context-danger" : undefined}
                    aria-haspopup={item.children ? "menu" : undefined}
                    aria-expanded={item.children ? expanded : undefined}
                    aria-controls={item.children && expanded ? `${menuId}-${index + 1}` : undefined}
                    onPointerEnter={(event) => onEntryPointerEnter(index, item, event)}
                    onClick={(event) => onEntryClick(index, item, event.currentTarget)}
                  >
                    {item.icon}
                    {description ? (
                      <span className="context-item-detail" title={`${label}\n${description}`}>
                        <strong>{label}</strong>
                        <small>{description}</small>
                      </span>
                    ) : (
                      <span className="context-item-label" title={label}>
                        {label}
                      </span>
                    )}
                    {item.children && <ChevronRight size={13} aria-hidden="true" className="context-chevron" />}
                    {item.shortcut && <kbd aria-hidden="true">{item.shortcut}</kbd>}
                  </button>
                );
              })
            )}
          </div>
        );
      })}
    </div>,
    document.body,
  );
}
