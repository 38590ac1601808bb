#!/usr/bin/env bash
# Runs the end-to-end tests, several files at a time: each file starts its
# own virtual display and window manager (display.mjs), so no display needs
# to be running. E2E_JOBS sets how many files run at once (default: the
# choice of scripts/jobs.sh for this machine's cores).
#
# The files whose fake account service listens on the fixed port that the
# service test build knows (those using cloud-desktop.mjs) run one after
# another, beside the others: a file waiting for the port held by another
# would spend its own time limit on the wait. Node 20 counts --test-timeout
# for a whole file, so the limit is one for a file, not for one test. The
# one-after-another report follows the others'.
# usage: tests/e2e/run.sh [file.test.mjs ...]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/jobs.sh"
jobs="${E2E_JOBS:-$(e2e_jobs)}"
if [ $# -eq 0 ]; then set -- "$here"/*.test.mjs; fi
reporter=()
if [ -n "${E2E_REPORTER:-}" ]; then reporter=(--test-reporter="$E2E_REPORTER"); fi
run_files() {
  local concurrency="$1"; shift
  node --test "${reporter[@]}" --test-concurrency="$concurrency" --test-timeout=600000 "$@"
}

fixed=()
free=()
for file in "$@"; do
  if grep -q 'cloud-desktop\.mjs' "$file"; then fixed+=("$file"); else free+=("$file"); fi
done
if [ ${#fixed[@]} -eq 0 ]; then run_files "$jobs" "${free[@]}"; exit $?; fi
if [ ${#free[@]} -eq 0 ]; then run_files 1 "${fixed[@]}"; exit $?; fi

report="$(mktemp)"
trap 'rm -f "$report"' EXIT
run_files 1 "${fixed[@]}" >"$report" 2>&1 &
one_by_one=$!
run_files "$((jobs > 1 ? jobs - 1 : 1))" "${free[@]}"
status=$?
wait "$one_by_one"
fixed_status=$?
cat "$report"
[ "$status" -eq 0 ] && [ "$fixed_status" -eq 0 ]
