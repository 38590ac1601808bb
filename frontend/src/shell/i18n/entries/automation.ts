// Texts of the automation replies that are given in the interface language.
export const automationEntries: ReadonlyArray<readonly [string, string]> = [
  ["预定义节点定义不同：{0}", "Preset definitions differ: {0}"],
];
