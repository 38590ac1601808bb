import { describe, expect, it, vi } from "vitest";
import { builtinEntries } from "../document";
import { setLanguage } from "../shell/i18n";
import { buildAddNodeMenu } from "./AddNodeMenu";
import { preset } from "./fixtures/nodes";
import type { MenuItem } from "../canvas/menus";

const children = (item: MenuItem | undefined) => (typeof item?.children === "function" ? item.children() : (item?.children ?? []));
const labels = (items: readonly MenuItem[]) => items.map((item) => item.label);

describe("add-node menu", () => {
  it("lists subfolders before nodes at every level, built-ins in the interface language, and adds the chosen definition", () => {
    setLanguage("en");
    const onAdd = vi.fn();
    const catalog = {
      folders: ["A", "A/B", "Basic", "Lost/Deep"],
      entries: [...builtinEntries, { path: "A/a.json", definition: preset("a", "Alpha") }, { path: "A/B/b.json", definition: preset("b", "Beta") }, { path: "t.json", definition: preset("t", "Top") }],
      errors: [],
    };
    const menu = buildAddNodeMenu(catalog, onAdd);
    expect(labels(menu)).toEqual(["A", "Basic", "Top"]);
    expect(labels(children(menu[0]))).toEqual(["B", "Alpha"]);
    expect(labels(children(children(menu[0])[0]))).toEqual(["Beta"]);
    const comment = children(menu[1]).find((item) => item.id === "comment");
    expect(comment?.label).toBe("Comment");
    comment?.run?.();
    expect(onAdd).toHaveBeenCalledWith(expect.objectContaining({ id: "comment", title: "Comment" }));
    setLanguage("zh-CN");
  });
});
