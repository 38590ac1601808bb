// A large graph's React Flow surface is given only the wires that come near
// the view. React Flow, drawing only what the view shows, still looks at
// every wire it was given on every change to its store (each step of a pan
// or a drag) to find the ones the view shows; given only those that can be
// in view, it looks at a few hundred. The wires given are those whose box
// around their two nodes meets the view grown by a margin, and those of the
// nodes moved in React Flow's lookup without a new node list (a drag that
// holds its steps; their elements follow the pointer anywhere). They are
// worked out again when the view moves or zooms well past the region they
// were worked out for, when React Flow takes a new node list, when more
// nodes are moved in its lookup, and when the wires change.
import { useEffect, useReducer, useRef } from "react";
import { grow, keptMargin, marksServe, overlaps, viewRect, type ViewRect } from "./cardCulling";
import { flowView, lookupRevision, nodeLookup, subscribeLookup, type FlowStore } from "./flowInternals";
import { lookupRect, type SnapLookupNode } from "./snapRecord";

export interface NearWire {
  source: string;
  target: string;
  hidden?: boolean;
}

/**
 * The shown wires whose box around their two nodes meets `region`, or that
 * end at one of the `moved` nodes, in their order.
 */
export function wiresNear<W extends NearWire>(wires: readonly W[], lookup: ReadonlyMap<string, SnapLookupNode>, region: ViewRect, moved: ReadonlySet<string>): W[] {
  const near: W[] = [];
  for (const wire of wires) {
    if (wire.hidden) continue;
    if (moved.has(wire.source) || moved.has(wire.target)) {
      near.push(wire);
      continue;
    }
    const source = lookup.get(wire.source);
    const target = lookup.get(wire.target);
    if (!source || !target) continue;
    const a = lookupRect(source);
    const b = lookupRect(target);
    const x = Math.min(a.x, b.x);
    const y = Math.min(a.y, b.y);
    const box = { x, y, width: Math.max(a.x + a.width, b.x + b.width) - x, height: Math.max(a.y + a.height, b.y + b.height) - y };
    if (overlaps(box, region)) near.push(wire);
  }
  return near;
}

const sameList = (a: readonly unknown[], b: readonly unknown[]) => a.length === b.length && a.every((item, index) => item === b[index]);

interface Near<W> {
  /** The wires worked out from, the view region, the node list and how many nodes had been moved in the lookup under it. */
  from: readonly W[];
  region: { rect: ViewRect; zoom: number } | undefined;
  list: unknown;
  moved: number;
  wires: W[];
}

/** The near wires, worked out again when `from`, the view, the node list or the moved nodes call for it; the same object when they do not. */
function nearNow<W extends NearWire>(store: FlowStore, from: readonly W[], near: Near<W> | undefined): Near<W> {
  const { transform, width, height } = flowView(store);
  const revision = lookupRevision(store);
  if (width === 0 || height === 0) return near?.from === from ? near : { from, region: undefined, list: revision.list, moved: 0, wires: [] };
  const view = viewRect(transform, width, height);
  if (near && near.from === from && near.region && marksServe(near.region.rect, near.region.zoom, view, transform[2]) && near.list === revision.list && near.moved === revision.moved.size) return near;
  const region = { rect: grow(view, keptMargin), zoom: transform[2] };
  const wires = wiresNear(from, nodeLookup(store), region.rect, revision.moved);
  return { from, region, list: revision.list, moved: revision.moved.size, wires: near && sameList(near.wires, wires) ? near.wires : wires };
}

/** The wires for React Flow while `active` (a large graph drawn as cards); every wire otherwise. */
export function useNearWires<W extends NearWire>(store: FlowStore, wires: W[], active: boolean): W[] {
  const near = useRef<Near<W> | undefined>(undefined);
  const latest = useRef(wires);
  latest.current = wires;
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  near.current = active ? nearNow(store, wires, near.current) : undefined;
  useEffect(() => {
    if (!active) return undefined;
    const work = () => {
      const current = near.current;
      const next = nearNow(store, latest.current, current);
      if (next === current) return;
      near.current = next;
      if (next.wires !== current?.wires) redraw();
    };
    work();
    const unsubscribe = store.subscribe(work);
    const unsubscribeMoves = subscribeLookup(store, work);
    return () => {
      unsubscribe();
      unsubscribeMoves();
    };
  }, [store, active]);
  return near.current?.wires ?? wires;
}
