// The disk's part of every save, as the host does it: the bytes written to a
// new file beside the old one, the new file synced, renamed over the old one
// and the folder synced. Timed from the benchmark's own process, so that a
// save's figure can be set beside what the disk alone takes in the same run.
import { closeSync, fsyncSync, openSync, renameSync, rmSync, writeSync } from "node:fs";
import { join } from "node:path";

/** Milliseconds to replace `name` in `folder` with `bytes` bytes, synced. */
export function timedDiskWrite(folder, bytes, name = "disk-floor.bin") {
  const data = Buffer.alloc(bytes, "a");
  const target = join(folder, name);
  const temp = join(folder, `.${name}.tmp`);
  const start = performance.now();
  const file = openSync(temp, "wx", 0o644);
  try {
    for (let done = 0; done < bytes; ) done += writeSync(file, data, done, bytes - done);
    fsyncSync(file);
  } finally {
    closeSync(file);
  }
  renameSync(temp, target);
  const dir = openSync(folder, "r");
  try {
    fsyncSync(dir);
  } finally {
    closeSync(dir);
  }
  return performance.now() - start;
}

/** Removes what `timedDiskWrite` left in `folder`. */
export function removeDiskWrite(folder, name = "disk-floor.bin") {
  rmSync(join(folder, name), { force: true });
}
