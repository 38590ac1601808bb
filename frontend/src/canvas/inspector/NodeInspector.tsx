// The inspector body of one task node: its heading, details, colour, the
// port editors of both sides and the preset and delete actions.
import { BookOpen, Layers2, Trash2 } from "lucide-react";
import { hasEditablePorts, nodeTitle, shownText, supportsInEqualsOut, type PortSide, type TaskNode, type TaskNodeData } from "../../document";
import { ImageEditor } from "../../media/ImageEditor";
import { translate } from "../../shell/i18n";
import { NodeGlyph } from "../widgets";
import { ColorField } from "./ColorField";
import type { InspectorPanelProps } from "./inspectorProps";
import { PortSection } from "./PortSection";
import { TableSettings } from "./TableSettings";
import { TextInput } from "./TextInput";

export interface NodeInspectorProps extends InspectorPanelProps {
  node: TaskNode;
}

/** The source text of the node's role under its title. */
export function nodeRole(data: TaskNodeData): string {
  if (data.boundary === "input") return "定义外部输入";
  if (data.boundary === "output") return "定义外部输出";
  if (data.subgraph) return "打包节点";
  switch (data.kind) {
    case "comment":
      return "注释节点";
    case "image":
      return "图片节点";
    case "table":
      return "表格节点";
    case "dot":
      return "连线转接点";
    default:
      return "节点";
  }
}

/** The port sides the inspector shows: an interface node shows only the side it defines. */
export function inspectedSides(data: TaskNodeData): PortSide[] {
  if (!hasEditablePorts(data.kind)) return [];
  if (data.boundary === "input") return ["outputs"];
  if (data.boundary === "output") return ["inputs"];
  return ["inputs", "outputs"];
}

export function NodeInspector(props: NodeInspectorProps) {
  const { node, onTaskUpdate } = props;
  const data = node.data;
  const id = node.id;
  const title = shownText(nodeTitle(data));
  const packed = data.subgraph !== undefined;
  return (
    <>
      <div className="inspected-node">
        <NodeGlyph glyph={data.glyph} color={data.color} size={20} />
        <div>
          <strong title={title}>{title}</strong>
          <span>{translate(nodeRole(data))}</span>
        </div>
      </div>
      <section className="inspector-section details-section">
        <label className="field">
          <span className="field-label">{translate("节点名称")}</span>
          <TextInput
            value={data.title}
            placeholder={translate("未命名节点")}
            onText={(title) => onTaskUpdate(id, { title })}
          />
        </label>
        <label className="inspector-check">
          <input
            type="checkbox"
            checked={data.hidePortNames === true}
            onChange={(event) => onTaskUpdate(id, { hidePortNames: event.currentTarget.checked })}
          />
          <span>{translate("在节点中隐藏端口名称")}</span>
        </label>
        {supportsInEqualsOut(data) && (
          <label className="inspector-check" title={translate("合并输入和输出属性，同名时采用输入类型。取消勾选可恢复原端口。")}>
            <input
              type="checkbox"
              checked={data.inEqualsOut === true}
              onChange={(event) => onTaskUpdate(id, { inEqualsOut: event.currentTarget.checked })}
            />
            <span>in=out</span>
          </label>
        )}
        {data.kind === "comment" && (
          <label className="field">
            <span className="field-label">{translate("文字说明")}</span>
            <textarea
              rows={5}
              value={data.note ?? ""}
              placeholder={translate("输入说明、网址或 [名称](链接)…")}
              onChange={(event) => onTaskUpdate(id, { note: event.currentTarget.value })}
            />
          </label>
        )}
        {data.kind === "image" && <ImageEditor value={data.image} onChange={(image) => onTaskUpdate(id, { image })} />}
        {data.kind === "table" && data.table && (
          <TableSettings
            table={data.table}
            onChange={(change) => onTaskUpdate(id, (current) => (current.table ? { table: { ...current.table, ...change } } : {}))}
          />
        )}
        <ColorField
          colorLabel={translate("节点颜色")}
          value={data}
          customColors={props.customColors}
          onAddColor={props.onAddColor}
          onRemoveColor={props.onRemoveColor}
          onChange={(change, group) => onTaskUpdate(id, change, group)}
        />
        {packed && (
          <button type="button" className="outline-button" onClick={() => props.onOpenSubgraph(id)}>
            <Layers2 size={16} aria-hidden="true" />
            <span>{translate("打开内部画布")}</span>
          </button>
        )}
      </section>
      {inspectedSides(data).map((side) => (
        <PortSection
          key={side}
          nodeId={id}
          side={side}
          ports={data[side]}
          readOnly={packed}
          onPortChange={props.onPortChange}
          onPortAdd={props.onPortAdd}
        />
      ))}
      {data.boundary === undefined && (
        <div className="inspector-actions">
          <button type="button" className="outline-button" onClick={() => props.onSaveTemplate(node)}>
            <BookOpen size={16} aria-hidden="true" />
            <span>{translate("保存为预定义节点")}</span>
          </button>
          <button type="button" className="text-danger" onClick={() => props.onRemoveSelected()}>
            <Trash2 size={15} aria-hidden="true" />
            <span>{translate("删除节点")}</span>
          </button>
        </div>
      )}
    </>
  );
}
