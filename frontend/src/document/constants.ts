// The document model's constants: sizes, the zoom range, colours, icons and
// the fixed ports of comments and dots.
import type { ArrowStyle, Glyph, Port, PortType, Size } from "./types";

export const tableLimit = 10000;
export const tablePadding = 10;
export const minTableSize: Size = { width: 160, height: 150 };
export const defaultTableSize: Size = { width: 344, height: 212 };
export const minTableLineSize = { row: 22, column: 72 } as const;
export const defaultTableLineSize = { row: 32, column: 104 } as const;

export const minZoom = 0.12;
export const maxZoom = 3;

export const nodeWidth = 224;
export const nodeHeaderHeight = 46;
export const dotSize = 24;
export const portRowHeight = 28;
export const portListPadding = 14;
export const defaultCommentSize: Size = { width: 224, height: 154 };
export const minCommentSize: Size = { width: 150, height: 90 };
export const minImageWidth = 150;
export const minImageHeight = 110;
export const defaultImageSize: Size = { width: 260, height: 200 };

export const framePaddingX = 24;
export const framePaddingTop = 46;
export const framePaddingBottom = 24;
export const defaultFrameSize: Size = { width: 272, height: 146 };
export const collapsedFrameSize: Size = { width: 272, height: 46 };

/** Swatches: 0 new definitions and frames, 1 the Input node, 2 packed nodes, 3 the Output node. */
export const palette = ["#6edec4", "#7faaf5", "#ae96f7", "#ee8ba4", "#eeb76b", "#9ba9bf"] as const;

export const portTypes = ["int", "float", "string", "list", "dictionary", "bytes"] as const satisfies readonly PortType[];

export const portTypeColors: Readonly<Record<PortType, string>> = {
  int: "#eeb76b",
  float: "#7faaf5",
  string: "#ee8ba4",
  list: "#6edec4",
  dictionary: "#ae96f7",
  bytes: "#6fd5ef",
};

export const glyphs = [
  "box",
  "source",
  "sliders",
  "filter",
  "merge",
  "math",
  "output",
  "package",
  "inlet",
  "outlet",
  "comment",
  "image",
  "table",
  "dot",
] as const satisfies readonly Glyph[];

export const arrowStyles = ["none", "reverse", "forward", "both", "parallel"] as const satisfies readonly ArrowStyle[];
export const defaultArrowStyle: ArrowStyle = "forward";

/** The only ports that comments and dots may have. */
export const fixedPorts: Readonly<Record<"comment" | "dot", { readonly input: Port; readonly output: Port }>> = {
  comment: {
    input: { id: "comment-in", name: "", type: "string" },
    output: { id: "comment-out", name: "", type: "string" },
  },
  dot: {
    input: { id: "dot-in", name: "", type: "list" },
    output: { id: "dot-out", name: "", type: "list" },
  },
};
