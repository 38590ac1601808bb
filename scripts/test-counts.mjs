// Reads a test suite's output and prints "<passed> <failed>" from its
// summary: ctest's, vitest's or node --test's (tap or spec reporter).
// Cancelled tests count as failed; a log without a summary counts nothing.
import { readFileSync } from "node:fs";

// Colours would split the numbers from their words.
const text = readFileSync(process.argv[2], "utf8").replace(/\x1b\[[0-9;]*m/g, "");
let pass = 0;
let fail = 0;
const last = (pattern) => [...text.matchAll(pattern)].pop();

const ctest = last(/(\d+)% tests passed, (\d+) tests? failed out of (\d+)/g);
if (ctest) {
  fail += Number(ctest[2]);
  pass += Number(ctest[3]) - Number(ctest[2]);
}
const vitest = last(/^\s*Tests\s+(.*)$/gm);
if (vitest) {
  pass += Number(/(\d+) passed/.exec(vitest[1])?.[1] ?? 0);
  fail += Number(/(\d+) failed/.exec(vitest[1])?.[1] ?? 0);
}
// A suite may run node --test more than once (the desktop tests do): each run's summary counts.
const sum = (pattern) => [...text.matchAll(pattern)].reduce((total, match) => total + Number(match[1]), 0);
pass += sum(/^(?:# |ℹ )pass (\d+)$/gm);
fail += sum(/^(?:# |ℹ )fail (\d+)$/gm);
fail += sum(/^(?:# |ℹ )cancelled (\d+)$/gm);
console.log(`${pass} ${fail}`);
