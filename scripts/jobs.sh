# How many test files run at once, chosen from the cores this process may use
# (nproc honours taskset). BROWSER_JOBS and E2E_JOBS override the choice.
#
# Measured on a busy 8-core machine (other builds and tests running, load 12
# to 40, so only the relative figures count), the whole suite's wall time:
#   browser files on 2 cores: 2 at a time 187 s, 3: 204 s, 4: 193 s;
#                 on 8 cores: 4 at a time 120 s, 6: 131 s, 8: 125 s;
#   desktop files on 2 cores: 1 at a time 131 s, 2: 78 s, 3: 69 s, 4: 65 s;
#                 on 8 cores: 4 at a time 49 s, 8: 52 s.
# A browser file keeps a core busy (Chromium renders), so one file a core. A
# desktop file waits on its editor and display much of the time, but with two
# a core the GTK file dialogs of a 2-core machine answered too late for their
# tests, so one a core too, at most eight.
cores() { nproc; }
browser_jobs() { local n; n=$(cores); echo $((n < 2 ? 2 : n)); }
e2e_jobs() { local n; n=$(cores); n=$((n < 2 ? 2 : n)); echo $((n > 8 ? 8 : n)); }
