#!/usr/bin/env bash
# Runs the end-to-end tests, several files at a time: each file starts its
# own virtual display and window manager (display.mjs), so no display needs
# to be running. E2E_JOBS sets how many files run at once (default: the
# choice of scripts/jobs.sh for this machine's cores).
#
# Each of those lanes runs one file after another, taking the next file from
# one shared list as it gets free, so that no lane idles while files wait.
# The files of the service test build, whose fakes listen on the fixed ports
# that build knows (those using cloud-desktop.mjs, and the telemetry upload's),
# all run in the first lane before it takes any other: a file waiting for the
# port held by another would spend its own time limit on the wait, and the
# telemetry fake would take the uploads of another file's editors. Node 20 counts
# --test-timeout for a whole file, so the limit is one for a file, not for
# one test. A file's report is printed whole once the file has finished.
# usage: tests/e2e/run.sh [file.test.mjs ...]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/jobs.sh"
jobs="${E2E_JOBS:-$(e2e_jobs)}"
if [ $# -eq 0 ]; then set -- "$here"/*.test.mjs; fi
reporter=()
# Reports go through a file, so the runner would pick TAP over the terminal's
# spec reporter by itself.
if [ -n "${E2E_REPORTER:-}" ]; then reporter=(--test-reporter="$E2E_REPORTER")
elif [ -t 1 ]; then reporter=(--test-reporter=spec); fi

fixed=()
free=()
for file in "$@"; do
  if grep -qE 'cloud-desktop\.mjs|VELLICOR_CLOUD_BUILD_DIR' "$file"; then fixed+=("$file"); else free+=("$file"); fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo 0 >"$work/taken"

# Prints the next file of the shared list, or nothing once all are taken.
take() {
  local n
  {
    flock 8
    n="$(cat "$work/taken")"
    echo $((n + 1)) >"$work/taken"
  } 8>"$work/lock"
  if [ "$n" -lt ${#free[@]} ]; then echo "${free[$n]}"; fi
}

# Runs one file and prints its report in one piece; fails when the file does.
run_file() {
  local report status
  report="$(mktemp -p "$work")"
  node --test "${reporter[@]}" --test-timeout=600000 "$1" >"$report" 2>&1
  status=$?
  { flock 8; cat "$report"; } 8>"$work/print"
  rm -f "$report"
  return $status
}

# One lane: the files it is given first, then the shared list's.
lane() {
  local file failed=0
  for file in "$@"; do run_file "$file" || failed=1; done
  while file="$(take)" && [ -n "$file" ]; do run_file "$file" || failed=1; done
  return $failed
}

lanes=()
lane "${fixed[@]}" &
lanes+=($!)
for ((i = 1; i < jobs; i++)); do
  lane &
  lanes+=($!)
done
status=0
for pid in "${lanes[@]}"; do wait "$pid" || status=1; done
exit $status
