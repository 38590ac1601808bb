// Reading a CPU profile of the DevTools protocol's sampling profiler.

/**
 * The functions of a CPU profile with the most time, as [name (file:line), ms]:
 * their own time, and their time with what they called (each sample counted
 * once per function on its stack).
 */
export function heaviest(profileData, count = 15) {
  const byNode = new Map(profileData.nodes.map((node) => [node.id, node]));
  const parents = new Map();
  for (const node of profileData.nodes) for (const child of node.children ?? []) parents.set(child, node.id);
  const name = (node) => {
    const frame = node.callFrame;
    return `${frame.functionName || "(anonymous)"} (${frame.url.split("/").pop()}:${frame.lineNumber + 1})`;
  };
  const own = new Map();
  const total = new Map();
  const add = (map, key, ms) => map.set(key, (map.get(key) ?? 0) + ms);
  for (let i = 0; i < profileData.samples.length; i += 1) {
    const ms = (profileData.timeDeltas[i] ?? 0) / 1000;
    let id = profileData.samples[i];
    add(own, name(byNode.get(id)), ms);
    const seen = new Set();
    for (; id !== undefined; id = parents.get(id)) {
      const key = name(byNode.get(id));
      if (seen.has(key)) continue;
      seen.add(key);
      add(total, key, ms);
    }
  }
  const top = (map, n = count) => [...map.entries()].sort((a, b) => b[1] - a[1]).slice(0, n);
  return { own: top(own), total: top(total, count * 2) };
}
