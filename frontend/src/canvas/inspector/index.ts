// The inspector panel beside the canvas and its parts.
import "./inspector.css";

export { InspectorPanel } from "./InspectorPanel";
export { InspectorResizeHandle } from "./InspectorResizeHandle";
export { NodeInspector, inspectedSides, nodeRole, type NodeInspectorProps } from "./NodeInspector";
export { GroupInspector, memberPreviewCount, type GroupInspectorProps } from "./GroupInspector";
export { WireInspector, type WireInspectorProps } from "./WireInspector";
export { SelectionSummary, commonArrow } from "./SelectionSummary";
export { PortNameField, type PortNameFieldProps } from "./PortNameField";
export { CountField, type CountFieldProps } from "./CountField";
export { TableSettings, type TableSettingsChange, type TableSettingsProps } from "./TableSettings";
export { ColorField, opacityPercent, type ColorFieldProps } from "./ColorField";
export { ColorPalette, type ColorPaletteProps } from "./ColorPalette";
export { canAddColor, colorKey, paletteMenuPlace, paletteNames } from "./paletteColors";
export { clampInspectorWidth, inspectorMinWidth, setPreferredInspectorWidth } from "./inspectorWidth";
export type { ColorChange, InspectorPanelProps, TaskUpdate } from "./inspectorProps";
