// The command channel alone, in both directions, for project texts of about
// 20 MB and 45 MB in the desktop web view (the test harness's page), in MB/s
// next to the disk in the same run:
// - page to host: the text as the editor sends a save, its UTF-8 bytes
//   encoded in the page first (the encoding timed with it), and, as another
//   way to send it, the string itself as the body, which the web view encodes
//   as it sends it; the host reads all of it and refuses it (no command runs);
// - host to page: an opened project (open_recent_project): its bytes alone
//   as they arrive in the page (counted and dropped), and the text as the
//   page's bridge gives it (decoded), both with the host's read and check of
//   the file;
// - the disk: as many bytes written to a new file, synced and renamed over
//   the old one (the floor of a save), and read back with Node.
// Run under a display: xvfb-run -a node bench/desktop-channel.mjs (after a build).
// Target: each direction of the channel at least as fast as the synced write
// of the same bytes.
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { Editor, sandbox, steps, waitForReady } from "../tests/e2e/lib.mjs";
import { removeDiskWrite, timedDiskWrite } from "./lib/disk-write.mjs";

const RUNS = 5;
const median = (runs) => [...runs].sort((a, b) => a - b)[Math.floor(runs.length / 2)];
const box = sandbox("channel-bench");
const editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
const rate = (bytes, ms) => `${(bytes / 1e6 / (ms / 1000)).toFixed(0).padStart(5)} MB/s`;

try {
  await waitForReady(box.automation);
  console.log("project text      way                                    median      rate");
  for (const size of [20_000_000, 45_000_000]) {
    const [made] = await steps(box.automation, [{ probe: "project-text", bytes: size }], { timeout: 300000 });
    if (!made.ok) throw new Error(JSON.stringify(made).slice(0, 500));
    const path = join(box.dir, "channel.vellicor");
    writeFileSync(path, made.value);
    const bytes = Buffer.byteLength(made.value);
    const runs = { encoded: [], text: [], bytes: [], open: [], write: [], read: [] };
    for (let i = 0; i < RUNS + 1; i++) {
      const results = await steps(
        box.automation,
        [
          { probe: "timed-text-body", bytes: size, form: "encoded" },
          { probe: "timed-text-body", bytes: size, form: "text" },
          { probe: "timed-open-bytes", path },
          { probe: "timed-open-reply", path },
        ],
        { timeout: 300000 },
      );
      for (const result of results) if (!result.ok) throw new Error(JSON.stringify(result).slice(0, 500));
      const [encoded, text, received, opened] = results.map((result) => result.value);
      for (const sent of [encoded, text]) if (sent.error !== "Invalid PNG export data.") throw new Error(JSON.stringify(sent).slice(0, 500));
      if (opened.length !== made.value.length) throw new Error("the opened text differs in length");
      const write = timedDiskWrite(box.dir, bytes);
      removeDiskWrite(box.dir);
      const start = performance.now();
      readFileSync(path);
      const read = performance.now() - start;
      if (i === 0) continue; // warm-up
      runs.encoded.push(encoded.milliseconds);
      runs.text.push(text.milliseconds);
      runs.bytes.push(received.milliseconds);
      runs.open.push(opened.milliseconds);
      runs.write.push(write);
      runs.read.push(read);
    }
    const line = (label, list) => console.log(`${(bytes / 1e6).toFixed(1).padStart(6)} MB  ${label.padEnd(44)} ${median(list).toFixed(0).padStart(6)} ms ${rate(bytes, median(list))}`);
    line("page to host, bytes encoded in the page", runs.encoded);
    line("page to host, the string as the body", runs.text);
    line("host to page, the bytes as they arrive", runs.bytes);
    line("host to page, the text from the bridge", runs.open);
    line("disk: write, sync, rename (Node)", runs.write);
    line("disk: read (Node)", runs.read);
    rmSync(path, { force: true });
  }
} finally {
  await editor.close();
}
