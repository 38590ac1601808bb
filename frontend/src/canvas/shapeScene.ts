// What the shape layer draws, split over two drawings: the nodes that keep
// still and, while a drag is under way, the few it changes. While only those
// few change, only their drawing is made again; the still one, holding every
// other node and wire, is left as it is. Once the drag ends every node is on
// the still drawing again. The boxes and wire curves are kept
// by React Flow's node and wire objects (React Flow keeps a node's object
// while the node stays as it is), so a change works out again only the boxes
// and curves of the nodes it touched.
import { createWireShapes, sameBox, shapeBox, type ShapeBox, type ShapeScene, type WireEnds } from "./farShapes";
import type { SnapLookupNode } from "./snapRecord";

/** How many nodes at most are drawn apart as moving; a change of more puts every node back on the still drawing. */
export const movingLimit = 400;

/** The two scenes; a scene that a change leaves as it was stays the same object. */
export interface SceneUpdate {
  still: ShapeScene;
  moving: ShapeScene;
}

export interface ShapeScenes {
  /**
   * The scenes after the nodes or wires changed; `held` tells that a drag is
   * under way, so the nodes it changes are drawn apart until it ends.
   * `only`, when given, holds every node that may have changed since the
   * last update: while they are all drawn apart already, no other node is
   * looked at.
   */
  update: (lookup: ReadonlyMap<string, SnapLookupNode>, wires: readonly WireEnds[], held?: boolean, only?: ReadonlySet<string>) => SceneUpdate;
}

const noScene: ShapeScene = Object.freeze({ frames: [], cards: [], wires: [] });

export function createShapeScenes(limit = movingLimit): ShapeScenes {
  // Each shown node's box at the last update, with the node object it was taken from.
  let byId = new Map<string, { node: object; box: ShapeBox }>();
  let lastWires: readonly WireEnds[] | undefined;
  // The wires at each node, worked out when first needed after the wires changed.
  let wiresAt: Map<string, WireEnds[]> | undefined;
  let moving = new Set<string>();
  let scenes: SceneUpdate = { still: noScene, moving: noScene };

  const curveOf = createWireShapes();

  /**
   * The shown frames' and cards' boxes in the flow's order, the ids of the
   * nodes whose box is new or changed since the last update, and whether a
   * node shown then is gone.
   */
  const walk = (lookup: ReadonlyMap<string, SnapLookupNode>) => {
    const frames: ShapeBox[] = [];
    const cards: ShapeBox[] = [];
    const changed: string[] = [];
    const known = byId.size;
    let kept = 0;
    lookup.forEach((node) => {
      if (node.hidden || (node.type !== "task" && node.type !== "frame")) return;
      const entry = byId.get(node.id);
      let box: ShapeBox;
      if (entry) kept += 1;
      if (entry?.node === node) box = entry.box;
      else {
        // A node drawn alike keeps its box object.
        const fresh = shapeBox(node);
        if (entry && sameBox(entry.box, fresh)) {
          entry.node = node;
          box = entry.box;
        } else {
          byId.set(node.id, { node, box: fresh });
          changed.push(node.id);
          box = fresh;
        }
      }
      (node.type === "task" ? cards : frames).push(box);
    });
    return { frames, cards, changed, gone: kept < known };
  };

  /** The still nodes and the wires between them. */
  const stillScene = (shown: { frames: ShapeBox[]; cards: ShapeBox[] }, lookup: ReadonlyMap<string, SnapLookupNode>, wires: readonly WireEnds[]) => {
    const still = (box: ShapeBox) => !moving.has(box.id);
    const scene: ShapeScene = { frames: shown.frames.filter(still), cards: shown.cards.filter(still), wires: [] };
    for (const wire of wires) {
      if (moving.has(wire.source) || moving.has(wire.target)) continue;
      const shape = curveOf(wire, lookup);
      if (shape) scene.wires.push(shape);
    }
    return scene;
  };

  /** The moving nodes and the wires touching them. */
  const movingScene = (lookup: ReadonlyMap<string, SnapLookupNode>, wires: readonly WireEnds[]) => {
    if (moving.size === 0) return noScene;
    if (!wiresAt) {
      wiresAt = new Map();
      for (const wire of wires) {
        for (const end of [wire.source, wire.target]) {
          const list = wiresAt.get(end);
          if (list) list.push(wire);
          else wiresAt.set(end, [wire]);
        }
      }
    }
    const scene: ShapeScene = { frames: [], cards: [], wires: [] };
    const drawn = new Set<WireEnds>();
    for (const id of moving) {
      const box = byId.get(id)?.box;
      if (box) (lookup.get(id)?.type === "task" ? scene.cards : scene.frames).push(box);
      for (const wire of wiresAt.get(id) ?? []) {
        if (drawn.has(wire)) continue;
        drawn.add(wire);
        const shape = curveOf(wire, lookup);
        if (shape) scene.wires.push(shape);
      }
    }
    return scene;
  };

  /**
   * The changed boxes among `only`, when they are all drawn apart already (and
   * shown before): nothing else needs a look. Undefined otherwise.
   */
  const movedApart = (lookup: ReadonlyMap<string, SnapLookupNode>, only: ReadonlySet<string>) => {
    const fresh = new Map<string, { node: SnapLookupNode; box: ShapeBox }>();
    for (const id of only) {
      const node = lookup.get(id);
      const entry = byId.get(id);
      if (!node || !entry || node.hidden) return undefined;
      if (entry.node === node) continue;
      const box = shapeBox(node);
      if (sameBox(entry.box, box)) entry.node = node;
      else if (moving.has(id)) fresh.set(id, { node, box });
      else return undefined;
    }
    return fresh;
  };

  return {
    update: (lookup, wires, held = false, only) => {
      if (held && only && byId.size > 0 && wires === lastWires) {
        const fresh = movedApart(lookup, only);
        if (fresh) {
          if (fresh.size === 0) return scenes;
          for (const [id, entry] of fresh) byId.set(id, entry);
          scenes = { still: scenes.still, moving: movingScene(lookup, wires) };
          return scenes;
        }
      }
      const first = byId.size === 0;
      const shown = walk(lookup);
      const { changed, gone } = shown;
      if (gone) {
        const next = new Map<string, { node: object; box: ShapeBox }>();
        lookup.forEach((node) => {
          const entry = byId.get(node.id);
          if (entry && !node.hidden) next.set(node.id, entry);
        });
        byId = next;
      }
      const wiresChanged = wires !== lastWires;
      if (wiresChanged) wiresAt = undefined;
      lastWires = wires;
      let redraw: "none" | "moving" | "both";
      const rebuilt = first || gone || wiresChanged;
      if (!held || rebuilt || changed.length > limit) {
        // Nothing is held: every node is on the still scene.
        redraw = rebuilt || changed.length > 0 || moving.size > 0 ? "both" : "none";
        moving = new Set();
      } else if (changed.every((id) => moving.has(id))) {
        redraw = changed.length > 0 ? "moving" : "none";
      } else {
        redraw = "both";
        for (const id of changed) moving.add(id);
        if (moving.size > limit) moving = new Set();
      }
      if (redraw === "none") return scenes;
      scenes = {
        still: redraw === "moving" ? scenes.still : stillScene(shown, lookup, wires),
        moving: movingScene(lookup, wires),
      };
      return scenes;
    },
  };
}
