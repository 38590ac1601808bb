import { describe, expect, it } from "vitest";
import { wireClipFor, wireClipMargin, type WireClip } from "./wireClip";

// A pane of 1,000 by 600 pixels.
const [width, height] = [1000, 600];
const at = (x: number, y: number, zoom = 1) => [-x * zoom, -y * zoom, zoom] as const;
const holdsView = (clip: WireClip | undefined, transform: readonly [number, number, number]) => {
  const [tx, ty, zoom] = transform;
  const view = { x: -tx / zoom, y: -ty / zoom, width: width / zoom, height: height / zoom };
  return clip !== undefined && clip.rect.x <= view.x && clip.rect.y <= view.y && clip.rect.x + clip.rect.width >= view.x + view.width && clip.rect.y + clip.rect.height >= view.y + view.height;
};

describe("the region the wires are clipped to", () => {
  it("is the view grown by the margin on every side, in whole units", () => {
    const clip = wireClipFor(undefined, at(100.5, 50.25), width, height);
    expect(clip?.rect).toEqual({ x: Math.floor(100.5 - 1000 * wireClipMargin), y: Math.floor(50.25 - 600 * wireClipMargin), width: 1601, height: 961 });
  });

  it("is none for a pane without a size", () => {
    expect(wireClipFor(undefined, at(0, 0), 0, height)).toBeUndefined();
  });

  it("stays while the view moves a little inside it, and follows a view that moves or zooms out past it", () => {
    const first = wireClipFor(undefined, at(0, 0), width, height)!;
    expect(wireClipFor(first, at(50, 30), width, height)).toBe(first);
    for (const transform of [at(400, 0), at(0, -300), at(0, 0, 0.8)]) {
      const next = wireClipFor(first, transform, width, height);
      expect(next).not.toBe(first);
      expect(holdsView(next, transform)).toBe(true);
    }
  });

  it("is worked out again when the view zooms in far, so the region stays near the view's size", () => {
    const first = wireClipFor(undefined, at(0, 0), width, height)!;
    expect(wireClipFor(first, at(100, 100, 1.5), width, height)).toBe(first);
    const near = wireClipFor(first, at(100, 100, 2.5), width, height)!;
    expect(near.rect.width).toBeLessThan(first.rect.width / 2);
  });

  it("holds the view wherever a pan of many small steps takes it", () => {
    let clip: WireClip | undefined;
    for (let step = 0; step < 200; step += 1) {
      const transform = at(step * 37, step * -23, 1 - step * 0.003);
      clip = wireClipFor(clip, transform, width, height);
      expect(holdsView(clip, transform)).toBe(true);
    }
  });
});
