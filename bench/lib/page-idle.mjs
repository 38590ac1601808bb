// Whether the desktop editor's page has work left: a status request through
// the automation folder is answered at once by an idle page and only after
// its current task by a busy one.

/**
 * Sends status requests one after another until one is answered within
 * `quick` ms; returns the time (performance.now()) that request was sent,
 * when the page had nothing long left to do.
 */
export async function waitForIdle(driver, quick = 400) {
  for (let tries = 0; ; tries += 1) {
    const start = performance.now();
    await driver.send({ actions: [{ op: "project.status" }] }, { timeout: 300000 });
    if (performance.now() - start < quick || tries >= 200) return start;
  }
}
