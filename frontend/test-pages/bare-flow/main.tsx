// The peer of the canvas benchmark: plain React Flow with default nodes and
// edges in the generated layout, controlled the usual way.
import { StrictMode, useCallback, useState } from "react";
import { createRoot } from "react-dom/client";
import { ReactFlow, applyEdgeChanges, applyNodeChanges, type Edge, type EdgeChange, type Node, type NodeChange } from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { generateLayout } from "../canvas/generate";

const params = new URLSearchParams(location.search);
const count = Number(params.get("nodes") ?? 2000);
const wireCount = Number(params.get("wires") ?? 1500);
const layout = generateLayout(count, wireCount, 0);

const initialNodes: Node[] = layout.nodes.map((node, index) => ({
  id: node.id,
  position: { x: node.x, y: node.y },
  data: { label: `Node ${index}` },
}));
const initialEdges: Edge[] = layout.wires.map(([source, target], index) => ({ id: `w${index}`, source: `n${source}`, target: `n${target}` }));

function BareFlow() {
  const [nodes, setNodes] = useState(initialNodes);
  const [edges, setEdges] = useState(initialEdges);
  const onNodesChange = useCallback((changes: NodeChange[]) => setNodes((current) => applyNodeChanges(changes, current)), []);
  const onEdgesChange = useCallback((changes: EdgeChange[]) => setEdges((current) => applyEdgeChanges(changes, current)), []);
  return (
    <div style={{ position: "fixed", inset: 0 }}>
      <ReactFlow nodes={nodes} edges={edges} onNodesChange={onNodesChange} onEdgesChange={onEdgesChange} defaultViewport={{ x: 40, y: 80, zoom: 0.5 }} minZoom={0.12} />
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <BareFlow />
  </StrictMode>,
);
document.body.dataset.ready = "true";
