// The view of a task node: io, comment, image and table cards, and Dots.
import { memo, useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { NodeResizeControl, useUpdateNodeInternals, type NodeProps } from "@xyflow/react";
import { Layers2, MoveDiagonal2 } from "lucide-react";
import {
  minCommentSize,
  minImageHeight,
  minImageWidth,
  minTableSize,
  nodeSize,
  nodeTitle,
  shownText,
  type Size,
} from "../document";
import { translate } from "../shell/i18n";
import { CommentText } from "../media/CommentText";
import { NodeImage } from "../media/NodeImage";
import { sameCardProps, type PortDirection, type TaskCardNode } from "./cardData";
import { markSketchNode, useSketchCard } from "./sketchCard";
import { countCardRender } from "./renderCount";
import { PortList } from "./PortList";
import { PortSocket } from "./PortSocket";
import { TableGrid } from "./TableGrid";
import { CollapseButton, InlineEdit, LibraryUnsavedMark, NodeGlyph, accentStyle } from "./widgets";

/**
 * Asks React Flow to measure the node's sockets again whenever one of the
 * given values changes; not on mount, where React Flow measures anyway.
 */
function useRemeasure(id: string, values: readonly unknown[]): void {
  const updateNodeInternals = useUpdateNodeInternals();
  const previous = useRef<readonly unknown[] | undefined>(undefined);
  useEffect(() => {
    const before = previous.current;
    previous.current = values;
    if (before === undefined) return;
    if (before.length === values.length && before.every((value, index) => Object.is(value, values[index]))) return;
    updateNodeInternals(id);
  });
}

export { useRemeasure };

const resizeRules: Record<"comment" | "image" | "table", { min: Size; label: string }> = {
  comment: { min: minCommentSize, label: "拖动调整 Comment 大小" },
  image: { min: { width: minImageWidth, height: minImageHeight }, label: "拖动调整图片大小" },
  table: { min: minTableSize, label: "拖动调整整个表格大小" },
};

export function ResizeHandle({ minWidth, minHeight, label }: { minWidth: number; minHeight: number; label: string }) {
  return (
    <NodeResizeControl position="bottom-right" className="frame-resize-handle nodrag nopan" minWidth={minWidth} minHeight={minHeight}>
      <span role="img" aria-label={label} title={label}>
        <MoveDiagonal2 size={12} aria-hidden="true" />
      </span>
    </NodeResizeControl>
  );
}

/**
 * The card's tint, and the size its box keeps while the browser skips
 * rendering it far outside the view: the size the layout rules give it.
 */
function cardStyle(color: string, id: string, data: TaskCardNode["data"]): CSSProperties {
  const size = nodeSize({ id, type: "task", position: { x: 0, y: 0 }, data });
  return { ...accentStyle(color), containIntrinsicSize: `auto ${size.width}px auto ${size.height}px` };
}

/**
 * A card the view has not come near yet: an empty element that keeps the
 * node out of the layout (the style sheet hides the node holding it). React
 * Flow knows the card's size and sockets from its data, so its wires are
 * drawn all the same, and the card is built in full when the view first
 * comes near without anything moving. (A table without its heading has no
 * sockets the canvas can work out: it is always built.)
 */
function CardSketch() {
  return <article className="card-sketch" ref={markSketchNode} />;
}

/**
 * The card's callbacks for its parts. The canvas gives every card the same
 * functions, which act on the node of the view data they are called on, so
 * each is called here on this card's data.
 */
function useCardCallbacks(data: TaskCardNode["data"]) {
  return useMemo(
    () => ({
      toggleCollapsed: () => data.toggleCollapsed(),
      reorderPort: (direction: PortDirection, portId: string, toIndex: number) => data.reorderPort(direction, portId, toIndex),
      renamePort: (direction: PortDirection, portId: string, name: string) => data.renamePort(direction, portId, name),
      rename: (title: string) => data.rename(title),
      updateNote: (text: string) => data.updateNote(text),
      updateTable: (change: Parameters<TaskCardNode["data"]["updateTable"]>[0]) => data.updateTable(change),
    }),
    [data],
  );
}

function TaskCardView({ id, data, selected }: NodeProps<TaskCardNode>) {
  countCardRender();
  const [editor, setEditor] = useState<"title" | "note" | undefined>(undefined);
  const callbacks = useCardCallbacks(data);
  const { kind, collapsed, inputs, outputs, table } = data;
  const showTitle = kind === "table" ? (table?.showTitle ?? true) : true;
  useRemeasure(id, [inputs, outputs, collapsed, kind, data.commentSize, data.imageSize, data.tableSize, showTitle]);
  const sketch = useSketchCard(id);
  if (sketch && showTitle && editor === undefined) return <CardSketch />;
  const title = shownText(nodeTitle(data));

  if (kind === "dot") {
    return (
      <article className="dot-card" style={accentStyle(data.color)} title={title}>
        <button type="button" className="dot-core" tabIndex={-1} aria-label={title} />
        {data.unsavedTemplate && <LibraryUnsavedMark />}
        {inputs.map((port) => (
          <PortSocket key={port.id} port={port} direction="inputs" collapsed={false} prefix="Dot" />
        ))}
        {outputs.map((port) => (
          <PortSocket key={port.id} port={port} direction="outputs" collapsed={false} prefix="Dot" />
        ))}
      </article>
    );
  }

  let className = "task-card";
  if (kind === "image") className += " image-card";
  else if (kind === "table") className += " table-card";
  else if (kind === "comment") className += " comment-card";
  if (collapsed) className += " collapsed";

  const collapseButton = (
    <CollapseButton collapsed={collapsed} label={translate(collapsed ? "展开节点" : "折叠节点")} onToggle={callbacks.toggleCollapsed} />
  );

  let heading: ReactNode = null;
  if (showTitle || collapsed) {
    const titleText = (
      <strong
        className="task-title"
        title={title}
        onDoubleClick={(event) => {
          event.stopPropagation();
          setEditor("title");
        }}
      >
        {title}
      </strong>
    );
    heading = (
      <div className="task-heading">
        <NodeGlyph glyph={data.glyph} color={data.color} size={16} />
        {showTitle ? (
          editor === "title" ? (
            <InlineEdit
              className="inline-title"
              label={translate("编辑节点名称")}
              value={data.title}
              onCommit={callbacks.rename}
              onClose={() => setEditor(undefined)}
            />
          ) : data.unsavedTemplate ? (
            <div className="task-title-line">
              {titleText}
              <LibraryUnsavedMark />
            </div>
          ) : (
            titleText
          )
        ) : (
          <>
            <span className="task-title" />
            {data.unsavedTemplate && <LibraryUnsavedMark />}
          </>
        )}
        {data.subgraph !== undefined && <Layers2 size={15} className="subgraph-mark" aria-label={translate("打包节点")} />}
        {collapseButton}
      </div>
    );
  } else if (selected || data.unsavedTemplate) {
    heading = (
      <div className="table-fold">
        {data.unsavedTemplate && <LibraryUnsavedMark />}
        {selected && collapseButton}
      </div>
    );
  }

  let body: ReactNode;
  if (collapsed) {
    const prefix = kind === "comment" ? "Comment" : undefined;
    body = (
      <div className="collapsed-sockets" aria-hidden="true">
        {inputs.map((port) => (
          <PortSocket key={port.id} port={port} direction="inputs" collapsed prefix={prefix} />
        ))}
        {outputs.map((port) => (
          <PortSocket key={port.id} port={port} direction="outputs" collapsed prefix={prefix} />
        ))}
      </div>
    );
  } else if (kind === "comment") {
    const note = data.note ?? "";
    body = (
      <div className="comment-node-body">
        {inputs.map((port) => (
          <PortSocket key={port.id} port={port} direction="inputs" collapsed={false} prefix="Comment" />
        ))}
        <div
          className="comment-note nopan nowheel"
          onDoubleClick={(event) => {
            event.stopPropagation();
            setEditor("note");
          }}
        >
          {editor === "note" ? (
            <InlineEdit
              className="inline-note"
              label={translate("编辑 Comment 正文")}
              value={note}
              multiline
              onCommit={callbacks.updateNote}
              onClose={() => setEditor(undefined)}
            />
          ) : note.trim() !== "" ? (
            <CommentText text={note} />
          ) : (
            <span className="muted">{translate("双击填写文字说明")}</span>
          )}
        </div>
        {outputs.map((port) => (
          <PortSocket key={port.id} port={port} direction="outputs" collapsed={false} prefix="Comment" />
        ))}
      </div>
    );
  } else {
    const hideNames = data.hidePortNames === true;
    body = (
      <>
        {inputs.length === 0 && outputs.length === 0 ? (
          <div className="task-ports">
            <span className="no-ports">{translate("无端口")}</span>
          </div>
        ) : (
          <div className="task-ports">
            <PortList ports={inputs} direction="inputs" reorder={callbacks.reorderPort} rename={callbacks.renamePort} hideNames={hideNames} />
            <PortList ports={outputs} direction="outputs" reorder={callbacks.reorderPort} rename={callbacks.renamePort} hideNames={hideNames} />
          </div>
        )}
        {kind === "image" && (
          <div className="image-node-body">
            <NodeImage image={data.image} title={title} />
          </div>
        )}
        {kind === "table" && table && (
          <div className="table-node-body">
            <TableGrid table={table} label={title} selected={selected} onChange={callbacks.updateTable} />
          </div>
        )}
      </>
    );
  }

  const resize = kind === "comment" || kind === "image" || kind === "table" ? resizeRules[kind] : undefined;
  return (
    <article className={className} style={cardStyle(data.color, id, data)}>
      {heading}
      {body}
      {resize && selected && !collapsed && (
        <ResizeHandle minWidth={resize.min.width} minHeight={resize.min.height} label={translate(resize.label)} />
      )}
    </article>
  );
}

export const TaskCard = memo(TaskCardView, sameCardProps);
