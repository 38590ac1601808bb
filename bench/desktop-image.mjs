// Times read_image_path of a 20 MB picture from the page in the desktop web
// view, next to the same command for a 1-byte picture (the cost of a call),
// to the same reply through the command channel alone (the command fetched
// past the bridge, its body's pieces dropped as they arrive), and to 20 MB
// going the other way: a raw body that the host refuses once it has read it.
// The target: the read within 1.5 times the channel's own time for the same
// 20 MB in the same direction. The host's own part of the read is measured by
// image_read_bench.
// Run under a display: xvfb-run -a node bench/desktop-image.mjs (after a build).
import { randomBytes } from "node:crypto";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { Editor, sandbox, steps, waitForReady } from "../tests/e2e/lib.mjs";

const BYTES = 20_000_000;
const RUNS = 8;
const box = sandbox("image-bench");
const editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
const median = (runs) => [...runs].sort((a, b) => a - b)[Math.floor(runs.length / 2)];
try {
  await waitForReady(box.automation);
  const target = join(box.dir, "picture.png");
  writeFileSync(target, randomBytes(BYTES));
  const small = join(box.dir, "small.png");
  writeFileSync(small, "x");
  const read = [];
  const call = [];
  const reply = [];
  const channel = [];
  for (let i = 0; i < RUNS + 1; i++) {
    // The first step of a batch runs slower; the 20 MB reads take turns
    // after the small one.
    const big = [
      { probe: "timed-image-read", target },
      { probe: "timed-image-reply", target },
    ];
    if (i % 2) big.reverse();
    const results = await steps(
      box.automation,
      [{ probe: "timed-image-read", target: small }, ...big, { probe: "timed-raw-body", bytes: BYTES }],
      { timeout: 120000 },
    );
    const [tiny, , , raw] = results;
    const [image, plain] = i % 2 ? [results[2], results[1]] : [results[1], results[2]];
    if (!image.ok || image.value.length !== BYTES) throw new Error(JSON.stringify(image).slice(0, 500));
    if (!plain.ok || plain.value.length !== BYTES) throw new Error(JSON.stringify(plain).slice(0, 500));
    // Without the length announced the bridge joins the pieces at the end instead.
    if (plain.value.announced !== String(BYTES)) throw new Error(`the reply announced ${plain.value.announced} bytes`);
    if (!raw.ok || raw.value.error !== "Invalid PNG export data.") throw new Error(JSON.stringify(raw).slice(0, 500));
    if (i === 0) continue; // warm-up
    read.push(image.value.milliseconds);
    call.push(tiny.value.milliseconds);
    reply.push(plain.value.milliseconds);
    channel.push(raw.value.milliseconds);
  }
  const line = (what, runs) =>
    console.log(`${what.padEnd(44)} median ${median(runs).toFixed(1)} ms, best ${Math.min(...runs).toFixed(1)} ms`);
  line("read_image_path, 20 MB picture to the page", read);
  line("read_image_path, 1-byte picture", call);
  line("the same reply through the channel alone", reply);
  line("20 MB raw body from the page to the host", channel);
  const ratio = median(read) / median(reply);
  console.log(`read_image_path / the channel's own reply: ${ratio.toFixed(2)}x (target: at most 1.5x)`);
} finally {
  await editor.close();
}
