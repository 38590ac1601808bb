// The icon of a canvas tab: stacked layers inside a packed node, a flow otherwise.
import { Layers2, Workflow } from "lucide-react";
import type { CanvasLocation } from "../../document";

export function TabIcon({ location }: { location: CanvasLocation }) {
  const Icon = location.path.length > 0 ? Layers2 : Workflow;
  return <Icon size={15} aria-hidden="true" />;
}
