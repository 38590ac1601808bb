// The properties side panel: what is selected on the active canvas, with the
// node clipboard above it. Every edit goes out through the callbacks.
import { memo } from "react";
import { ClipboardPaste, Copy, Scissors, SlidersHorizontal, X } from "lucide-react";
import type { ArrowStyle } from "../../document";
import { translate, useLanguage } from "../../shell/i18n";
import { usePlainId } from "../plainId";
import { IconButton } from "../widgets";
import { GroupInspector } from "./GroupInspector";
import { InspectorResizeHandle } from "./InspectorResizeHandle";
import type { InspectorPanelProps } from "./inspectorProps";
import { NodeInspector } from "./NodeInspector";
import { SelectionSummary } from "./SelectionSummary";
import { WireInspector } from "./WireInspector";

function InspectorBody(props: InspectorPanelProps) {
  const { selected, selectedEdges } = props;
  const count = selected.length + selectedEdges.length;
  const setArrow = (arrow: ArrowStyle) => props.onWireArrow(selectedEdges.map((wire) => wire.id), arrow);
  if (count === 0) {
    return (
      <div className="empty-inspector">
        <span className="empty-inspector-icon">
          <SlidersHorizontal size={23} aria-hidden="true" />
        </span>
        <strong>{translate("未选择对象")}</strong>
        <p>{translate("在画布上选择节点、分组或连线。")}</p>
      </div>
    );
  }
  if (count > 1) {
    return (
      <SelectionSummary
        selected={selected}
        selectedEdges={selectedEdges}
        onArrow={setArrow}
        onCreateFrame={props.onCreateFrame}
        onRemoveSelected={props.onRemoveSelected}
      />
    );
  }
  const item = selected[0];
  if (!item) {
    const edge = selectedEdges[0];
    return <WireInspector key={edge.id} edge={edge} nodes={props.nodes} onArrowChange={setArrow} onRemove={props.onRemoveSelected} />;
  }
  if (item.type === "frame") {
    return (
      <GroupInspector
        key={item.id}
        frame={item}
        nodes={props.nodes}
        onFrameUpdate={props.onFrameUpdate}
        onFrameMember={props.onFrameMember}
        onRemoveSelected={props.onRemoveSelected}
        customColors={props.customColors}
        onAddColor={props.onAddColor}
        onRemoveColor={props.onRemoveColor}
      />
    );
  }
  return <NodeInspector key={item.id} {...props} node={item} />;
}

function InspectorPanelView(props: InspectorPanelProps) {
  useLanguage();
  const id = usePlainId("inspector");
  const { open, canCopy, canPaste } = props;
  return (
    <aside id={id} className={open ? "sidebar inspector drawer-open" : "sidebar inspector"} aria-label={translate("属性面板")}>
      {!open && <InspectorResizeHandle panelId={id} />}
      <div className="panel-heading">
        <SlidersHorizontal size={17} aria-hidden="true" />
        <h2>{translate("属性")}</h2>
        <IconButton icon={X} label={translate("关闭属性")} className="inspector-close" onClick={() => props.onClose()} />
      </div>
      {(canCopy || canPaste) && (
        <div className="inspector-clipboard" role="group" aria-label={translate("节点剪贴板")}>
          <IconButton
            icon={Copy}
            label={translate("复制所选节点")}
            title={translate("复制所选节点 (Ctrl+C)")}
            disabled={!canCopy}
            onClick={() => props.onCopySelection(false)}
          >
            <span>{translate("复制")}</span>
          </IconButton>
          <IconButton
            icon={Scissors}
            label={translate("剪切所选节点")}
            title={translate("剪切所选节点 (Ctrl+X)")}
            disabled={!canCopy}
            onClick={() => props.onCopySelection(true)}
          >
            <span>{translate("剪切")}</span>
          </IconButton>
          <IconButton
            icon={ClipboardPaste}
            label={translate("粘贴节点")}
            title={translate("粘贴节点 (Ctrl+V)")}
            disabled={!canPaste}
            onClick={() => props.onPaste()}
          >
            <span>{translate("粘贴")}</span>
          </IconButton>
        </div>
      )}
      <div className="panel-scroll inspector-content">
        <InspectorBody {...props} />
      </div>
    </aside>
  );
}

/** Memoised: the root component re-renders on every drag step. */
export const InspectorPanel = memo(InspectorPanelView);
