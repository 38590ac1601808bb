// The project search panel and the pieces of its suggestion rows.
export { SearchExcerpt } from "./SearchExcerpt";
export { SearchNodeChip } from "./SearchNodeChip";
export { SearchPanel, type SearchPanelProps } from "./SearchPanel";
