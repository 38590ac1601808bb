// A small driving program for the editor's automation folder, as tests and
// benchmarks use it: each request is written under a ".part" name and then
// renamed into place (so the editor never claims a half-written file), the
// reply is awaited, read and removed.
import { randomUUID } from "node:crypto";
import { existsSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

async function poll(check, { timeout, interval, what }) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

/** Waits for the editor's "ready.json" and returns its record ({pid, version}). */
export async function waitForAutomationReady(folder, { timeout = 30000 } = {}) {
  const file = join(folder, "ready.json");
  const text = await poll(() => existsSync(file) && readFileSync(file, "utf8"), { timeout, interval: 50, what: "ready.json" });
  return JSON.parse(text);
}

export class AutomationDriver {
  /** @param {string} folder the folder given to the editor with --automation */
  constructor(folder, { timeout = 30000, interval = 5 } = {}) {
    this.folder = folder;
    this.timeout = timeout;
    this.interval = interval;
  }

  /**
   * Sends one plan (any JSON value, or a text sent as it is) and returns
   * {id, text, reply}: the response's exact text and its parsed value. The
   * response file is removed once read.
   */
  async send(plan, { id = randomUUID(), timeout = this.timeout } = {}) {
    const target = join(this.folder, `${id}.request.json`);
    const part = `${target}.part`;
    writeFileSync(part, typeof plan === "string" ? plan : JSON.stringify(plan));
    renameSync(part, target);
    const response = join(this.folder, `${id}.response.json`);
    const text = await poll(() => existsSync(response) && readFileSync(response, "utf8"), {
      timeout,
      interval: this.interval,
      what: `the response to ${id}`,
    });
    rmSync(response, { force: true });
    // The editor removes its claimed copy just after storing the reply; a
    // finished exchange leaves nothing behind.
    const claimed = join(this.folder, `${id}.processing.json`);
    await poll(() => !existsSync(claimed), { timeout, interval: this.interval, what: `the editor to let go of ${id}` });
    return { id, text, reply: JSON.parse(text) };
  }

  /** Runs an action batch and returns the reply. */
  async actions(...actions) {
    return (await this.send({ actions })).reply;
  }

  /** Runs a file plan and returns the reply. */
  async file(file) {
    return (await this.send({ file })).reply;
  }

  /** Names in the folder that a finished exchange must not leave: requests, claimed requests, temporary files. */
  leftovers() {
    return readdirSync(this.folder).filter((name) => /\.request\.json(\.part)?$|\.processing\.json$|^\.tmp[A-Za-z0-9]{6}$/.test(name));
  }
}
