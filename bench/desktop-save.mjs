// Times a whole save of a 20 MB and a 45 MB project text from the page,
// through the command channel, to the file on disk, in the desktop web view;
// next to the channel alone for as many bytes (a raw body that the host
// refuses once it has read it) and to JSON.stringify of the same project in
// the page, measured in the same run. The save travels as the editor sends
// it (the text's bytes after a line of the other arguments). The channel and
// JSON.stringify leave out the disk, which every save needs: its part (as many
// bytes written, synced and renamed over a file in the same folder, the
// folder synced) is timed between the saves and printed as its own figure.
// Run under a display: xvfb-run -a node bench/desktop-save.mjs (after a build).
// Target: a 20 MB save within 1000 ms, and the 45 MB one taking no more than
// its share of bytes longer (ratio of times near 2.25).
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { Editor, sandbox, steps, waitForReady } from "../tests/e2e/lib.mjs";
import { removeDiskWrite, timedDiskWrite } from "./lib/disk-write.mjs";

const RUNS = 5;
const median = (runs) => [...runs].sort((a, b) => a - b)[Math.floor(runs.length / 2)];
const box = sandbox("save-bench");
const editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
try {
  await waitForReady(box.automation);
  const path = join(box.dir, "big.vellicor");
  writeFileSync(path, "{}");
  const medians = {};
  for (const bytes of [20_000_000, 45_000_000]) {
    const runs = { save: [], channel: [], stringify: [], disk: [] };
    let length = 0;
    for (let i = 0; i < RUNS + 1; i++) {
      const [saved, raw, stringify] = await steps(
        box.automation,
        [
          { probe: "timed-save", path, bytes },
          { probe: "timed-raw-body", bytes },
          { probe: "timed-stringify", bytes },
        ],
        { timeout: 300000 },
      );
      if (!saved.ok || !saved.value.ok) throw new Error(JSON.stringify(saved).slice(0, 500));
      if (!raw.ok || raw.value.error !== "Invalid PNG export data.") throw new Error(JSON.stringify(raw).slice(0, 500));
      if (!stringify.ok) throw new Error(JSON.stringify(stringify).slice(0, 500));
      length = saved.value.length;
      const disk = timedDiskWrite(box.dir, length);
      removeDiskWrite(box.dir);
      if (i === 0) continue; // warm-up
      runs.save.push(saved.value.milliseconds);
      runs.channel.push(raw.value.milliseconds);
      runs.stringify.push(stringify.value.milliseconds);
      runs.disk.push(disk);
    }
    const mb = (length / 1e6).toFixed(1);
    const save = median(runs.save);
    const floor = median(runs.channel) + median(runs.stringify);
    medians[bytes] = save;
    console.log(`project text ${mb} MB:`);
    console.log(`  save from the page      median ${save.toFixed(0)} ms, best ${Math.min(...runs.save).toFixed(0)} ms`);
    console.log(`  channel alone, raw body median ${median(runs.channel).toFixed(0)} ms`);
    console.log(`  JSON.stringify          median ${median(runs.stringify).toFixed(0)} ms`);
    console.log(`  disk: write, sync, rename median ${median(runs.disk).toFixed(0)} ms`);
    console.log(`  save / (channel + stringify): ${(save / floor).toFixed(2)}, with the disk: ${(save / (floor + median(runs.disk))).toFixed(2)}`);
  }
  console.log(`45 MB save / 20 MB save: ${(medians[45_000_000] / medians[20_000_000]).toFixed(2)} (2.25 is linear); target: 20 MB within 1000 ms`);
} finally {
  await editor.close();
}
