import { describe, expect, it } from "vitest";
import { shownText, shownTextLength } from "./shownText";

describe("shownText", () => {
  const long = "a".repeat(shownTextLength);
  it.each([
    ["an empty text", "", ""],
    ["a short text", "Filter rows", "Filter rows"],
    ["a text of exactly the length", long, long],
    ["a text one over the length", long + "b", long + "…"],
    ["a text of five million characters", "名".repeat(5_000_000), "名".repeat(shownTextLength) + "…"],
    ["a surrogate pair across the cut", "a".repeat(shownTextLength - 1) + "😀tail", "a".repeat(shownTextLength - 1) + "…"],
    ["a surrogate pair ending at the cut", "a".repeat(shownTextLength - 2) + "😀tail", "a".repeat(shownTextLength - 2) + "😀…"],
  ])("%s", (_, text, shown) => {
    expect(shownText(text)).toBe(shown);
  });
});
