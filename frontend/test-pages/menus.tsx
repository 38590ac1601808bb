// Test page of the menus: a surface that opens a context menu where it is
// requested, buttons near the window's edges that open menus below
// themselves, and a popup list. What the menus do is logged on the window.
import { StrictMode, useState, type MouseEvent } from "react";
import { createRoot } from "react-dom/client";
import { FileText, FolderOpen, Trash2 } from "lucide-react";
import { ContextMenu, menuAnchorFromEvent, usePopupMenu, type MenuAnchor, type MenuItem } from "../src/canvas/menus";
import "./menus-page.css";

interface MenuLog {
  runs: string[];
  childrenCalls: Record<string, number>;
  bubbleKeys: string[];
  closes: number;
  focusAtRun: string | null;
}

const log: MenuLog = { runs: [], childrenCalls: {}, bubbleKeys: [], closes: 0, focusAtRun: null };
(window as unknown as { __menus: MenuLog }).__menus = log;
window.addEventListener("keydown", (event) => log.bubbleKeys.push(event.key));

const count = (name: string) => {
  log.childrenCalls[name] = (log.childrenCalls[name] ?? 0) + 1;
};

const run = (name: string) => () => {
  log.runs.push(name);
  log.focusAtRun = document.activeElement?.id || document.activeElement?.getAttribute("data-context-item") || document.activeElement?.tagName || null;
};

const wideItems = (prefix: string): MenuItem[] =>
  Array.from({ length: 4 }, (_, index) => ({ label: `${prefix} entry number ${index + 1} with a long label`, run: run(`${prefix}-${index + 1}`) }));

const items: MenuItem[] = [
  { id: "open", label: "Open", icon: <FolderOpen size={17} aria-hidden="true" />, shortcut: "Ctrl+O", run: run("open") },
  { id: "recent", label: "Recent", description: "Projects opened lately", icon: <FileText size={17} aria-hidden="true" />, children: wideItems("recent") },
  {
    id: "lazy",
    label: "Lazy",
    children: () => {
      count("lazy");
      return [
        { id: "lazy-a", label: "Lazy entry A with a long label", run: run("lazy-a") },
        { id: "deeper", label: "Deeper", children: wideItems("deeper") },
        { id: "lazy-b", label: "Lazy entry B", run: run("lazy-b") },
      ];
    },
  },
  {
    id: "empty",
    label: "Empty",
    emptyLabel: "Nothing here",
    children: () => {
      count("empty");
      return [];
    },
  },
  { id: "disabled-sub", label: "Disabled submenu", disabled: true, children: () => (count("disabled-sub"), wideItems("never")) },
  { id: "disabled", label: "Disabled", disabled: true, run: run("disabled") },
  { id: "delete", label: "Delete", danger: true, icon: <Trash2 size={17} aria-hidden="true" />, run: run("delete") },
];

const corners = ["top-left", "top-right", "bottom-left", "bottom-right"] as const;

function PopupDemo() {
  const menu = usePopupMenu(false, 1);
  return (
    <div className="popup-demo" {...menu.anchorProps}>
      <button type="button" id="popup-button" {...menu.triggerProps}>
        Popup
      </button>
      {menu.shown && (
        <div className="popup-menu" aria-label="Popup" {...menu.menuProps}>
          {["One", "Two", "Three"].map((label) => (
            <button
              key={label}
              type="button"
              role="menuitem"
              tabIndex={-1}
              onClick={() => {
                run(`popup-${label}`)();
                menu.dismiss();
              }}
            >
              <span />
              <span>{label}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function MenusPage() {
  const [anchor, setAnchor] = useState<MenuAnchor | null>(null);
  const openAt = (event: MouseEvent<HTMLElement>) => setAnchor(menuAnchorFromEvent(event));
  const openBelow = (event: MouseEvent<HTMLButtonElement>, focusLast = false) => setAnchor({ trigger: event.currentTarget, focusLast });
  return (
    <main id="surface" tabIndex={-1} onContextMenu={openAt}>
      <button type="button" id="keyboard-target" onContextMenu={openAt}>
        Keyboard target
      </button>
      {corners.map((corner) => (
        <button key={corner} type="button" id={`button-${corner}`} className={`corner ${corner}`} onClick={(event) => openBelow(event)}>
          Menu {corner}
        </button>
      ))}
      <button type="button" id="button-last" className="corner middle" onClick={(event) => openBelow(event, true)}>
        Focus last
      </button>
      <PopupDemo />
      <input id="after-trigger" aria-label="After" />
      {anchor && (
        <ContextMenu
          id="test-menu"
          anchor={anchor}
          label="Test menu"
          items={items}
          onClose={() => {
            log.closes += 1;
            setAnchor(null);
          }}
        />
      )}
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <MenusPage />
  </StrictMode>,
);
