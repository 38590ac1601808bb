// The toolbar along the top of the canvas: drawers, tools, history, the
// new-wire arrow style, structure commands and the focus tools.
import { memo, useEffect, useRef } from "react";
import { Panel } from "@xyflow/react";
import {
  ArrowLeft,
  ArrowRight,
  BookOpen,
  Group,
  Hand,
  Maximize2,
  Minimize2,
  MousePointer2,
  PackagePlus,
  PanelRightClose,
  PanelRightOpen,
  Search,
  SlidersHorizontal,
  Trash2,
} from "lucide-react";
import type { ArrowStyle } from "../document";
import { translate } from "../shell/i18n";
import { WireArrowMenu } from "./WireArrowMenu";
import { IconButton } from "./widgets";

export type CanvasTool = "pointer" | "hand";
export type CanvasPanelName = "library" | "inspector";

/** Pause before a touch release on a drawer button opens its panel. */
export const drawerTouchDelay = 100;

export interface CanvasToolbarProps {
  tool: CanvasTool;
  compact: boolean;
  focus: boolean;
  searchOpen: boolean;
  inspectorVisible: boolean;
  canUndo: boolean;
  canRedo: boolean;
  wireArrow: ArrowStyle;
  canPack: boolean;
  hasSelection: boolean;
  onOpenPanel: (panel: CanvasPanelName) => void;
  onTool: (tool: CanvasTool) => void;
  onUndo: () => void;
  onRedo: () => void;
  onWireArrow: (arrow: ArrowStyle) => void;
  onAddGroup: () => void;
  onPack: () => void;
  onRemove: () => void;
  onSearch: () => void;
  onToggleInspector: () => void;
  onFocus: () => void;
}

function CanvasToolbarView(props: CanvasToolbarProps) {
  const { tool, compact, focus } = props;
  const drawerTimer = useRef<number | undefined>(undefined);
  const onOpenPanel = useRef(props.onOpenPanel);
  onOpenPanel.current = props.onOpenPanel;

  useEffect(
    () => () => {
      window.clearTimeout(drawerTimer.current);
      drawerTimer.current = undefined;
    },
    [],
  );

  const drawerButton = (panel: CanvasPanelName, icon: typeof BookOpen, label: string) => (
    <IconButton
      icon={icon}
      label={translate(label)}
      onClick={() => {
        window.clearTimeout(drawerTimer.current);
        drawerTimer.current = undefined;
        onOpenPanel.current(panel);
      }}
      onPointerUp={(event: React.PointerEvent<HTMLButtonElement>) => {
        if (event.pointerType !== "touch") return;
        const button = event.currentTarget;
        const under = document.elementFromPoint(event.clientX, event.clientY);
        if (!under || !button.contains(under)) return;
        window.clearTimeout(drawerTimer.current);
        drawerTimer.current = window.setTimeout(() => {
          drawerTimer.current = undefined;
          onOpenPanel.current(panel);
        }, drawerTouchDelay);
      }}
    />
  );

  return (
    <Panel position="top-left" className="canvas-top-tools">
      <div className="canvas-toolbar" role="group" aria-label={translate("画布工具")}>
        <div className="tool-cluster drawer-tools">
          {drawerButton("library", BookOpen, "打开节点库")}
          {!focus && drawerButton("inspector", SlidersHorizontal, "打开属性")}
        </div>
        <div className="tool-cluster">
          <IconButton
            icon={MousePointer2}
            label={translate(compact ? "点按多选" : "选择模式")}
            aria-pressed={tool === "pointer"}
            onClick={() => props.onTool("pointer")}
          />
          <IconButton icon={Hand} label={translate("平移模式")} aria-pressed={tool === "hand"} onClick={() => props.onTool("hand")} />
        </div>
        <div className="tool-cluster">
          <IconButton
            icon={ArrowLeft}
            label={translate("撤销")}
            title={translate("撤销 (Ctrl+Z)")}
            aria-keyshortcuts="Control+Z"
            disabled={!props.canUndo}
            onClick={props.onUndo}
          />
          <IconButton
            icon={ArrowRight}
            label={translate("重做")}
            title={translate("重做 (Ctrl+Y)")}
            aria-keyshortcuts="Control+Y"
            disabled={!props.canRedo}
            onClick={props.onRedo}
          />
        </div>
        <div className="tool-cluster">
          <WireArrowMenu value={props.wireArrow} onChange={props.onWireArrow} />
        </div>
        <div className="tool-cluster">
          <IconButton
            icon={Group}
            label={translate("创建分组")}
            title={translate("创建分组 (Ctrl+G)")}
            aria-keyshortcuts="Control+G"
            className="group-tool"
            onClick={props.onAddGroup}
          >
            <span>{translate("分组")}</span>
          </IconButton>
          <IconButton
            icon={PackagePlus}
            label={translate("打包为节点")}
            title={translate("打包为节点 (Ctrl+P)")}
            aria-keyshortcuts="Control+P"
            className="pack-tool"
            disabled={!props.canPack}
            onClick={props.onPack}
          >
            <span>{translate("打包")}</span>
          </IconButton>
          <IconButton icon={Trash2} label={translate("删除所选对象")} disabled={!props.hasSelection} onClick={props.onRemove} />
        </div>
      </div>
      <div className="focus-tools">
        <IconButton
          icon={Search}
          label={translate("搜索画布节点")}
          title={translate("搜索画布节点 (Ctrl+F)")}
          aria-expanded={props.searchOpen}
          onClick={props.onSearch}
        />
        {(!compact || focus) && (
          <IconButton
            icon={props.inspectorVisible ? PanelRightClose : PanelRightOpen}
            label={translate(props.inspectorVisible ? "隐藏属性面板" : "显示属性面板")}
            aria-expanded={props.inspectorVisible}
            onClick={props.onToggleInspector}
          />
        )}
        <IconButton
          icon={focus ? Minimize2 : Maximize2}
          label={translate(focus ? "退出全屏" : "全屏")}
          aria-pressed={focus}
          onClick={props.onFocus}
        />
      </div>
    </Panel>
  );
}

export const CanvasToolbar = memo(CanvasToolbarView);
