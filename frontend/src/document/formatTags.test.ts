import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { formatTags } from "./formatTags";
import { nodeKinds } from "./schema";

describe("formatTags", () => {
  it("holds what the shared format description on disk holds", () => {
    const onDisk = JSON.parse(readFileSync(new URL("../../../config/file_formats.json", import.meta.url), "utf8"));
    expect(formatTags).toEqual({ projectFormat: onDisk.project, nodeFormat: onDisk.node });
    expect(nodeKinds).toEqual(Object.keys(onDisk.node.kinds));
    expect(formatTags).toEqual({
      projectFormat: { format: "vellicor", version: 1 },
      nodeFormat: { format: "vellicor-node", version: 1, legacyVersion: 1, kinds: { io: true, comment: true, image: true, table: true, dot: true } },
    });
  });
});
