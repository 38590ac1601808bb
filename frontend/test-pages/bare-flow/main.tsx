// The peer of the canvas benchmark: plain React Flow with default nodes and
// edges in the generated layout, controlled the usual way. With `layers` in
// the address it also shows React Flow's dotted background and minimap as the
// canvas draws them, the layers every canvas must show. With `features` it
// also has what the canvas's graph asks of React Flow itself, still with
// React Flow's own nodes and edges: the frames as parent nodes around their
// members, two named input sockets and one named output socket on every node,
// and the canvas's levels: frames below the wires, nodes above them, each kept
// at its level ("manual" z-order, nothing lifted when selected).
import { StrictMode, useCallback, useState } from "react";
import { createRoot } from "react-dom/client";
import {
  Background,
  BackgroundVariant,
  Handle,
  MiniMap,
  Position,
  ReactFlow,
  applyEdgeChanges,
  applyNodeChanges,
  type Edge,
  type EdgeChange,
  type Node,
  type NodeChange,
  type NodeProps,
} from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { generateLayout } from "../canvas/generate";

const params = new URLSearchParams(location.search);
const count = Number(params.get("nodes") ?? 2000);
const wireCount = Number(params.get("wires") ?? 1500);
const features = params.has("features");
// The view's zoom (0.5 unless given): the benchmarks also drag zoomed out to the smallest zoom.
const zoom = Number(params.get("zoom") ?? 0.5);
const layers = features || params.has("layers");
const layout = generateLayout(count, wireCount, features ? Number(params.get("frames") ?? 40) : 0);

/** A default node's look with the sockets "a" and "b" on the left and "out" on the right. */
function SocketNode({ data }: NodeProps<Node<{ label: string }>>) {
  return (
    <>
      <Handle type="target" id="a" position={Position.Left} style={{ top: "30%" }} />
      <Handle type="target" id="b" position={Position.Left} style={{ top: "70%" }} />
      {data.label}
      <Handle type="source" id="out" position={Position.Right} />
    </>
  );
}
const nodeTypes = { io: SocketNode };

// Frames span the five nodes of their row, with the canvas's margins (24 at the sides and bottom, 46 above).
const frameNodes: Node[] = layout.frames.map((frame) => ({
  id: frame.id,
  type: "group",
  position: { x: frame.x, y: frame.y },
  style: { width: 4 * 300 + 150 + 48, height: 46 + 40 + 24 },
  zIndex: -1,
  data: {},
}));
const placed: Node[] = layout.nodes.map((node, index) => {
  const frame = node.frame === undefined ? undefined : layout.frames[node.frame];
  return {
    id: node.id,
    position: frame ? { x: node.x - frame.x, y: node.y - frame.y } : { x: node.x, y: node.y },
    data: { label: `Node ${index}` },
    ...(features ? { type: "io", className: "react-flow__node-default", zIndex: 2 } : {}),
    ...(frame ? { parentId: frame.id } : {}),
  };
});
// Parents come before their members.
const initialNodes: Node[] = features ? [...frameNodes.flatMap((frame) => [frame, ...placed.filter((node) => node.parentId === frame.id)]), ...placed.filter((node) => !node.parentId)] : placed;
const initialEdges: Edge[] = layout.wires.map(([source, target, input], index) => ({
  id: `w${index}`,
  source: `n${source}`,
  target: `n${target}`,
  ...(features ? { sourceHandle: "out", targetHandle: input === 0 ? "a" : "b", zIndex: 1 } : {}),
}));

function BareFlow() {
  const [nodes, setNodes] = useState(initialNodes);
  const [edges, setEdges] = useState(initialEdges);
  const onNodesChange = useCallback((changes: NodeChange[]) => setNodes((current) => applyNodeChanges(changes, current)), []);
  const onEdgesChange = useCallback((changes: EdgeChange[]) => setEdges((current) => applyEdgeChanges(changes, current)), []);
  return (
    <div style={{ position: "fixed", inset: 0 }}>
      <ReactFlow
        nodes={nodes}
        edges={edges}
        onNodesChange={onNodesChange}
        onEdgesChange={onEdgesChange}
        defaultViewport={{ x: 40, y: 80, zoom }}
        minZoom={0.12}
        {...(features ? { nodeTypes, zIndexMode: "manual" as const, elevateNodesOnSelect: false } : {})}
      >
        {layers && <Background variant={BackgroundVariant.Dots} gap={22} size={1.15} color="#303746" bgColor="#11151e" />}
        {layers && <MiniMap style={{ width: 166, height: 106 }} nodeStrokeWidth={2} maskColor="#111720a6" maskStrokeColor="#83dcc8" maskStrokeWidth={2} pannable zoomable />}
      </ReactFlow>
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <BareFlow />
  </StrictMode>,
);
document.body.dataset.ready = "true";
