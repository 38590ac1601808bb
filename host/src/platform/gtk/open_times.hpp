// The moments of a project file's open and of a PNG export, for the desktop
// benchmarks. With VELLICOR_OPEN_TIMES set in the environment, the host
// writes each of its steps to standard error as "vellicor-open-time <step>
// <ms>" and the page's open and export marks and measures go to standard
// output the same way (its console is written there too); the times are
// milliseconds of the system's wall clock, the clock of the page's
// performance.timeOrigin + now(). Without the variable nothing is written.
#pragma once

#include <string>

namespace vellicor::platform {

bool open_times_enabled();

// Notes that `step` happened now: "dialog-answered" (GTK's open dialog gave
// its answer), "save-dialog-answered" (a save dialog gave its answer),
// "reply-ready" (the file was read and checked, on the command's thread),
// "reply-handed" (the reply is handed to WebKit), "reply-drained" (WebKit has
// read all of it).
void note_open_time(const char* step);

// A page script that writes the page's project reply marks, open measures
// and PNG export marks to the console as they are recorded, and the
// export's longest task at its end.
extern const char* const kOpenTimesScript;

}  // namespace vellicor::platform
