import { describe, expect, it } from "vitest";
import { nextBatch } from "./snapshotRender";

// "n" is a node copy, "w" a picture of wires, which is drawn in a step of its own.
const itemsOf = (kinds: string) => [...kinds].map((kind, index) => ({ id: index, alone: kind === "w" }));

describe("nextBatch", () => {
  it.each([
    ["takes up to the size", "nnnnn", 0, 3, [0, 1, 2]],
    ["takes what is left at the end", "nnnnn", 3, 3, [3, 4]],
    ["stops before a picture of wires", "nnwwn", 0, 4, [0, 1]],
    ["takes a picture of wires alone", "nnwwn", 2, 4, [2]],
    ["takes the next picture of wires alone too", "nnwwn", 3, 4, [3]],
    ["goes on after the pictures", "nnwwnn", 4, 4, [4, 5]],
    ["takes nothing past the end", "nn", 2, 4, []],
  ])("%s", (_name, kinds, from, size, expected) => {
    expect(nextBatch(itemsOf(kinds), from, size).map((item) => item.id)).toEqual(expected);
  });
});
