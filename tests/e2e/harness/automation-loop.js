// The loop both test pages of the desktop host run: it asks the host for the
// next request of the automation folder (`automation_next`), runs the
// request's steps one after another and hands back the results
// (`automation_finish`). A failing host call is reported and the loop goes
// on, so one bad request never leaves the page deaf to the next ones.
//
// host: the page's `window.__VELLICOR_HOST__`; runStep(step) answers one
// step (it should not throw: a throw becomes { ok: false, error }).
// report(text): where problems are shown (the page's log line, say).

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const errorText = (error) =>
  typeof error === "string" ? error : String(error && error.message ? error.message : error);

async function answer(step, runStep) {
  try {
    return await runStep(step);
  } catch (error) {
    return { ok: false, error: errorText(error) };
  }
}

/** Serves requests until `stop()` of the answer is called; `done` settles then. */
export function serveAutomation(host, runStep, { interval = 20, report = () => {} } = {}) {
  let running = true;
  const done = (async () => {
    while (running) {
      let request = null;
      try {
        request = await host.invoke("automation_next", {});
      } catch (error) {
        report("automation_next failed: " + errorText(error));
      }
      if (!request) {
        await pause(interval);
        continue;
      }
      const steps = request.plan && Array.isArray(request.plan.steps) ? request.plan.steps : [];
      const results = [];
      for (const step of steps) results.push(await answer(step, runStep));
      try {
        await host.invoke("automation_finish", { requestId: request.id, result: { plan: request.plan, results } });
      } catch (error) {
        report("automation_finish failed for " + request.id + ": " + errorText(error));
      }
    }
  })();
  return {
    done,
    stop() {
      running = false;
      return done;
    },
  };
}

/** Starts the loop once the host says that automation is on; answers whether it is. */
export async function startAutomation(host, runStep, options) {
  const on = await host.invoke("automation_ready", {});
  if (on) serveAutomation(host, runStep, options);
  return on;
}
