#include "open_times.hpp"

#include <glib.h>

#include <cstdio>

namespace vellicor::platform {

bool open_times_enabled() {
    static const bool enabled = g_getenv("VELLICOR_OPEN_TIMES") != nullptr;
    return enabled;
}

void note_open_time(const char* step) {
    if (!open_times_enabled()) return;
    std::fprintf(stderr, "vellicor-open-time %s %.3f\n", step, static_cast<double>(g_get_real_time()) / 1000.0);
    std::fflush(stderr);
}

// A measure gives its start and its end, a mark its moment; spaces in the
// names become dashes, so that each line is three words. From the PNG
// export's start to its end a zero-delay timer runs over and over; the
// longest wait it had (the page's longest task meanwhile, in ms) is written
// after the end as "png-export-longest-task". The timer starts and stops in
// the very calls that set the two marks: the observer hears of a mark only
// some tasks later, and timing from there would count the tasks before it,
// or those after the export's end, as one.
const char* const kOpenTimesScript = R"js((() => {
  if (window.top !== window || typeof PerformanceObserver !== "function") return;
  const wanted = /^(open |project reply |png export )/;
  const at = (time) => (performance.timeOrigin + time).toFixed(3);
  const line = (name, value) => console.log("vellicor-open-time " + name.replaceAll(" ", "-") + " " + value);
  const write = (name, time) => line(name, at(time));
  let watch = null;
  let longest = null;
  const tick = () => {
    if (!watch) return;
    const now = performance.now();
    watch.longest = Math.max(watch.longest, now - watch.last);
    watch.last = now;
    setTimeout(tick, 0);
  };
  const mark = performance.mark.bind(performance);
  performance.mark = (name, options) => {
    const entry = mark(name, options);
    const time = entry?.startTime ?? performance.now();
    if (name === "png export start") {
      watch = { longest: 0, last: time };
      setTimeout(tick, 0);
    } else if (name === "png export end" && watch) {
      longest = Math.max(watch.longest, time - watch.last);
      watch = null;
    }
    return entry;
  };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (!wanted.test(entry.name)) continue;
      if (entry.entryType === "measure") write(entry.name + " start", entry.startTime);
      write(entry.name + (entry.entryType === "measure" ? " end" : ""), entry.startTime + entry.duration);
      if (entry.name === "png export end" && longest !== null) {
        line("png export longest task", longest.toFixed(3));
        longest = null;
      }
    }
  }).observe({ entryTypes: ["mark", "measure"] });
})();
)js";

}  // namespace vellicor::platform
