// Times a whole save of a 20 MB project text from the page, through the
// command channel, to the file on disk, in the desktop web view.
// Run under a display: xvfb-run -a node bench/desktop-save.mjs (after a build).
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { Editor, sandbox, steps, waitForReady } from "../tests/e2e/lib.mjs";

const box = sandbox("save-bench");
const editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
try {
  await waitForReady(box.automation);
  const path = join(box.dir, "big.vellicor");
  writeFileSync(path, "{}");
  const runs = [];
  for (let i = 0; i < 5; i++) {
    const [result] = await steps(box.automation, [{ probe: "timed-save", path, bytes: 20_000_000 }], { timeout: 120000 });
    if (!result.ok || !result.value.ok) throw new Error(JSON.stringify(result).slice(0, 500));
    runs.push(result.value.milliseconds);
    if (i === 0) console.log(`project text: ${(result.value.length / 1e6).toFixed(1)} MB`);
  }
  runs.sort((a, b) => a - b);
  console.log(`save from the page, 20 MB: median ${runs[2].toFixed(0)} ms, best ${runs[0].toFixed(0)} ms (target: 1000 ms)`);
} finally {
  await editor.close();
}
