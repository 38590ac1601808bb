// The peer of the canvas benchmark: plain React Flow with default nodes and
// edges in the generated layout, controlled the usual way. With `layers` in
// the address it also shows React Flow's dotted background and minimap as the
// canvas draws them, the layers every canvas must show.
import { StrictMode, useCallback, useState } from "react";
import { createRoot } from "react-dom/client";
import { Background, BackgroundVariant, MiniMap, ReactFlow, applyEdgeChanges, applyNodeChanges, type Edge, type EdgeChange, type Node, type NodeChange } from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { generateLayout } from "../canvas/generate";

const params = new URLSearchParams(location.search);
const count = Number(params.get("nodes") ?? 2000);
const wireCount = Number(params.get("wires") ?? 1500);
const layers = params.has("layers");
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
      <ReactFlow nodes={nodes} edges={edges} onNodesChange={onNodesChange} onEdgesChange={onEdgesChange} defaultViewport={{ x: 40, y: 80, zoom: 0.5 }} minZoom={0.12}>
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
