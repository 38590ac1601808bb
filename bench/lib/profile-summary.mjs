// The functions of a DevTools sampling profile that took the most time,
// alone and with their callees, as printable lists.

/** The self and with-callee times (ms) of a profile's functions, heaviest first, `top` of each, and the time sampled. */
export function summarizeProfile(profile, top) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const parent = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
  const self = new Map();
  profile.samples.forEach((id, index) => {
    const delta = (profile.timeDeltas[index + 1] ?? 0) / 1000;
    self.set(id, (self.get(id) ?? 0) + delta);
  });
  const label = (node) => {
    const { functionName, url, lineNumber, columnNumber } = node.callFrame;
    return `${functionName || "(anonymous)"} ${url ? `${url.split("/").pop()}:${lineNumber + 1}:${columnNumber + 1}` : ""}`.trim();
  };
  const selfByName = new Map();
  const totalByName = new Map();
  for (const [id, time] of self) {
    const node = byId.get(id);
    selfByName.set(label(node), (selfByName.get(label(node)) ?? 0) + time);
    // Each function on the stack once, however deep its recursion.
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const name = label(byId.get(at));
      if (seen.has(name)) continue;
      seen.add(name);
      totalByName.set(name, (totalByName.get(name) ?? 0) + time);
    }
  }
  const list = (map) =>
    [...map]
      .sort((a, b) => b[1] - a[1])
      .slice(0, top)
      .map(([name, time]) => `  ${time.toFixed(1).padStart(8)} ms  ${name}`)
      .join("\n");
  const total = [...self.values()].reduce((sum, time) => sum + time, 0);
  return { total, self: list(selfByName), withCallees: list(totalByName) };
}
