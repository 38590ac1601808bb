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
// names become dashes, so that each line is three words.
const char* const kOpenTimesScript = R"js((() => {
  if (window.top !== window || typeof PerformanceObserver !== "function") return;
  const wanted = /^(open |project reply )/;
  const at = (time) => (performance.timeOrigin + time).toFixed(3);
  const write = (name, time) => console.log("vellicor-open-time " + name.replaceAll(" ", "-") + " " + at(time));
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (!wanted.test(entry.name)) continue;
      if (entry.entryType === "measure") write(entry.name + " start", entry.startTime);
      write(entry.name + (entry.entryType === "measure" ? " end" : ""), entry.startTime + entry.duration);
    }
  }).observe({ entryTypes: ["mark", "measure"] });
})();
)js";

}  // namespace vellicor::platform
