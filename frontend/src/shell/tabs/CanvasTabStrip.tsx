// The tab strip above the canvas: one tab per open canvas, renaming in
// place, a button for a new canvas, and a control that reopens closed tabs.
// In full screen it lies over the canvas and shows itself on demand.
import { useEffect, useRef, useState, type MouseEvent } from "react";
import { FolderOpen, Plus, X } from "lucide-react";
import { locationKey, shownText, type CanvasLocation } from "../../document";
import { usePopupMenu } from "../../canvas/menus";
import { IconButton, InlineEdit } from "../../canvas/widgets";
import { translate, useLanguage } from "../i18n";
import { TabIcon } from "./tabIcon";
import { useStripReveal } from "./useStripReveal";

export interface CanvasTab {
  location: CanvasLocation;
  title: string;
}

export interface CanvasTabStripProps {
  /** The open tabs, in tab order. */
  tabs: readonly CanvasTab[];
  /** The closed tabs, in tab order. */
  closedTabs: readonly CanvasTab[];
  /** Key of the shown location; none when no canvas is shown. */
  activeKey: string | null | undefined;
  fullscreen: boolean;
  /** The tab context menu is open. */
  contextMenuOpen: boolean;
  onSelect: (location: CanvasLocation) => void;
  onClose: (location: CanvasLocation) => void;
  onReopen: (location: CanvasLocation) => void;
  onCreate: () => void;
  onRename: (location: CanvasLocation, title: string) => void;
  onContextMenu: (location: CanvasLocation, event: MouseEvent<HTMLElement>) => void;
}

export function CanvasTabStrip(props: CanvasTabStripProps) {
  const { tabs, closedTabs, activeKey, fullscreen, contextMenuOpen } = props;
  useLanguage();
  const [renamingKey, setRenamingKey] = useState<string | null>(null);
  const keys = tabs.map((tab) => locationKey(tab.location));
  const byKey = new Map(keys.map((key, index) => [key, tabs[index]]));
  // A tab that went away while being renamed ends the renaming.
  const renaming = renamingKey !== null && byKey.has(renamingKey) ? renamingKey : null;
  const activeTab = activeKey == null ? undefined : byKey.get(activeKey);

  const noClosedTabs = closedTabs.length === 0;
  const reopen = usePopupMenu(noClosedTabs);
  const reveal = useStripReveal(fullscreen, renaming !== null || reopen.shown || contextMenuOpen);
  const tabList = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!reveal.shown) return;
    tabList.current?.querySelector(".tab-active")?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }, [activeKey, reveal.shown]);

  const startRenaming = () => {
    reopen.dismiss();
    if (activeTab) setRenamingKey(locationKey(activeTab.location));
  };

  const onNewCanvasClick = (event: MouseEvent<HTMLButtonElement>) => {
    // The second click of a double-click creates nothing more.
    if (event.detail < 2) props.onCreate();
  };

  return (
    <div className="graph-tab-area" {...reveal.areaProps}>
      {fullscreen && (
        <button
          type="button"
          className="graph-tab-reveal"
          aria-label={translate("画布标签页")}
          title={translate("画布标签页")}
          aria-expanded={reveal.shown}
          onClick={reveal.togglePinned}
        />
      )}
      <div className="graph-tab-strip" hidden={!reveal.shown}>
        <div
          ref={tabList}
          className="graph-tabs"
          role="tablist"
          aria-label={translate("画布标签页")}
          onDoubleClick={(event) => {
            if (event.target === event.currentTarget) props.onCreate();
          }}
        >
          {tabs.map((tab, index) => {
            const key = keys[index];
            const active = key === activeKey;
            const title = shownText(tab.title);
            return (
              <div key={key} className={active ? "graph-tab-item tab-active" : "graph-tab-item"}>
                {renaming === key ? (
                  <div className="graph-tab">
                    <TabIcon location={tab.location} />
                    <InlineEdit
                      value={tab.title}
                      label={translate("重命名画布")}
                      className="canvas-name-input"
                      onCommit={(title) => props.onRename(tab.location, title)}
                      onClose={() => setRenamingKey(null)}
                    />
                  </div>
                ) : (
                  <button
                    type="button"
                    role="tab"
                    className="graph-tab"
                    aria-selected={active}
                    title={title}
                    onClick={() => props.onSelect(tab.location)}
                    onDoubleClick={() => setRenamingKey(key)}
                    onContextMenu={(event) => props.onContextMenu(tab.location, event)}
                  >
                    <TabIcon location={tab.location} />
                    <span className="graph-tab-title">{title}</span>
                  </button>
                )}
                <IconButton
                  icon={X}
                  className="graph-tab-close"
                  label={translate("关闭标签页：") + title}
                  onClick={() => {
                    setRenamingKey(null);
                    props.onClose(tab.location);
                  }}
                />
              </div>
            );
          })}
          <IconButton
            icon={Plus}
            className="new-canvas"
            label={translate("新建画布")}
            title={translate("新建画布（也可双击标签栏）")}
            onClick={onNewCanvasClick}
          />
        </div>
        <div className="reopen-canvas" {...reopen.anchorProps}>
          <button
            {...reopen.triggerProps}
            type="button"
            className="reopen-canvas-button"
            disabled={false}
            aria-disabled={noClosedTabs || undefined}
            aria-label={translate("打开已关闭的画布")}
            title={translate("打开已关闭的画布")}
            onClick={(event) => {
              if (!noClosedTabs) reopen.triggerProps.onClick(event);
            }}
            onKeyDown={(event) => {
              if (!noClosedTabs) reopen.triggerProps.onKeyDown(event);
            }}
            onDoubleClick={startRenaming}
            onContextMenu={(event) => {
              reopen.dismiss();
              if (activeTab) props.onContextMenu(activeTab.location, event);
              else event.preventDefault();
            }}
          >
            <FolderOpen size={16} aria-hidden="true" />
            <span className="reopen-canvas-title">{shownText(activeTab?.title ?? "")}</span>
          </button>
          {reopen.shown && (
            <div {...reopen.menuProps} className="popup-menu reopen-canvas-menu" aria-label={translate("打开已关闭的画布")}>
              {closedTabs.map((tab) => (
                <button
                  key={locationKey(tab.location)}
                  type="button"
                  role="menuitem"
                  onClick={() => {
                    reopen.dismiss();
                    props.onReopen(tab.location);
                  }}
                >
                  <TabIcon location={tab.location} />
                  <span>{shownText(tab.title)}</span>
                </button>
              ))}
            </div>
          )}
        </div>
      </div>
    </div>
  );
}

