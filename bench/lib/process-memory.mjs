// The peak resident memory of a benchmark's own browser processes, sampled
// with ps every 100 ms and counted towards the step the benchmark says runs
// at the time.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

/**
 * Samples the resident size of the processes under this one whose command
 * line matches `pattern` until the returned function is called; that
 * function resolves to the largest size seen, in MiB, per name `step()` gave
 * when it was seen.
 */
export function sampleMemory(pattern, step) {
  const peak = {};
  let stopped = false;
  const loop = (async () => {
    while (!stopped) {
      // The step when the sample is taken, not when ps has answered.
      const name = step();
      try {
        const { stdout } = await run("ps", ["-eo", "pid=,ppid=,rss=,args="]);
        const processes = stdout
          .split("\n")
          .map((line) => /^\s*(\d+)\s+(\d+)\s+(\d+)\s+(.*)$/.exec(line))
          .filter(Boolean)
          .map(([, pid, parent, rss, command]) => ({ pid: Number(pid), parent: Number(parent), rss: Number(rss), command }));
        const parents = new Map(processes.map((item) => [item.pid, item.parent]));
        // Only the benchmark's own browsers: other programs on the machine may run the same engines.
        const ours = (pid) => {
          for (let at = pid; at > 1; at = parents.get(at) ?? 0) if (at === process.pid) return true;
          return false;
        };
        for (const item of processes) {
          if (pattern.test(item.command) && ours(item.pid)) peak[name] = Math.max(peak[name] ?? 0, item.rss / 1024);
        }
      } catch {
        // the next sample
      }
      await new Promise((done) => setTimeout(done, 100));
    }
  })();
  return async () => {
    stopped = true;
    await loop;
    return peak;
  };
}
