// The loop of the test pages against a host whose calls fail now and then:
// it must answer every request that comes after a failure.
import assert from "node:assert/strict";
import { test } from "node:test";

import { serveAutomation } from "./harness/automation-loop.js";

/** A host that hands out the queued requests and fails the calls listed in `failing` (by command and turn). */
function fakeHost(requests, failing) {
  const turns = {};
  const finished = [];
  const host = {
    finished,
    async invoke(command, args) {
      turns[command] = (turns[command] ?? 0) + 1;
      if (failing.some((entry) => entry.command === command && entry.turn === turns[command])) throw new Error(`${command} broke`);
      if (command === "automation_next") return requests.shift() ?? null;
      if (command === "automation_finish") finished.push(args);
      return true;
    },
  };
  return host;
}

const request = (id, ...values) => ({ id, plan: { steps: values.map((value) => ({ value })) } });

const cases = [
  { name: "no failure", failing: [], answered: ["a", "b", "c"] },
  { name: "a failed finish", failing: [{ command: "automation_finish", turn: 1 }], answered: ["b", "c"] },
  { name: "two failed finishes in a row", failing: [1, 2].map((turn) => ({ command: "automation_finish", turn })), answered: ["c"] },
  { name: "a failed next", failing: [{ command: "automation_next", turn: 2 }], answered: ["a", "b", "c"] },
];

test("the automation loop answers every request after a failed host call", async () => {
  for (const { name, failing, answered } of cases) {
    const host = fakeHost([request("a", 1), request("b", 2, "throw"), request("c", 3)], failing);
    const problems = [];
    const loop = serveAutomation(
      host,
      async (step) => {
        if (step.value === "throw") throw new Error("step broke");
        return { ok: true, value: step.value * 10 };
      },
      { interval: 1, report: (text) => problems.push(text) },
    );
    const deadline = Date.now() + 5000;
    while (host.finished.length < answered.length && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 5));
    await loop.stop();
    assert.deepEqual(host.finished.map((entry) => entry.requestId), answered, name);
    assert.equal(problems.length, failing.length, name);
    const b = host.finished.find((entry) => entry.requestId === "b");
    if (b) assert.deepEqual(b.result.results, [{ ok: true, value: 20 }, { ok: false, error: "step broke" }], name);
  }
});
