// Times the page's own tasks for the web-view benchmark's open timeline
// (bench/project-webview-bench.mjs --open-only): a classic script put into the
// page before its modules run, so that it wraps the timers, animation-frame
// callbacks, message-channel handlers (React's scheduler) and resize observers
// the page creates. Each callback's start and length (page time, ms) goes into
// `window.__benchTasks` when it runs 2 ms or longer; WebKit has no long-task
// API and no profiler this script could read.
(() => {
  const tasks = [];
  window.__benchTasks = tasks;
  const timed = (kind, callback) =>
    function (...args) {
      const start = performance.now();
      try {
        return callback.apply(this, args);
      } finally {
        const length = performance.now() - start;
        if (length >= 2) tasks.push({ kind, start, length });
      }
    };

  const setTimer = window.setTimeout;
  window.setTimeout = (callback, ...rest) => setTimer(typeof callback === "function" ? timed(`timeout ${rest[0] ?? 0}`, callback) : callback, ...rest);
  const askFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = (callback) => askFrame(timed("frame", callback));

  const onMessage = Object.getOwnPropertyDescriptor(MessagePort.prototype, "onmessage");
  const Channel = window.MessageChannel;
  window.MessageChannel = class extends Channel {
    constructor() {
      super();
      for (const port of [this.port1, this.port2]) {
        Object.defineProperty(port, "onmessage", {
          configurable: true,
          get: () => onMessage.get.call(port),
          set: (handler) => onMessage.set.call(port, typeof handler === "function" ? timed("message", handler) : handler),
        });
      }
    }
  };

  const Observer = window.ResizeObserver;
  if (Observer) {
    window.ResizeObserver = class extends Observer {
      constructor(callback) {
        super(timed("resize", callback));
      }
    };
  }
})();
