// The icon that each node glyph shows.
import {
  ArrowDownToLine,
  ArrowUpRight,
  ArrowUpToLine,
  Box,
  Calculator,
  CircleDot,
  Database,
  Funnel,
  Image,
  Merge,
  MessageSquareText,
  Package,
  SlidersHorizontal,
  Table2,
  type LucideIcon,
} from "lucide-react";
import type { Glyph } from "../../document";

export const glyphIcons: Readonly<Record<Glyph, LucideIcon>> = {
  box: Box,
  source: Database,
  sliders: SlidersHorizontal,
  filter: Funnel,
  merge: Merge,
  math: Calculator,
  output: ArrowUpRight,
  package: Package,
  inlet: ArrowDownToLine,
  outlet: ArrowUpToLine,
  comment: MessageSquareText,
  image: Image,
  table: Table2,
  dot: CircleDot,
};
