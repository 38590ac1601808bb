#!/usr/bin/env bash
# Runs the end-to-end tests, several files at a time: each file starts its
# own virtual display and window manager (display.mjs), so no display needs
# to be running. E2E_JOBS sets how many files run at once (default: the
# choice of scripts/jobs.sh for this machine's cores).
# Node 20 counts --test-timeout for a whole file, waits for a shared fixed
# port included, so the limit is one for a file, not for one test.
# usage: tests/e2e/run.sh [file.test.mjs ...]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/jobs.sh"
jobs="${E2E_JOBS:-$(e2e_jobs)}"
if [ $# -eq 0 ]; then set -- "$here"/*.test.mjs; fi
reporter=()
if [ -n "${E2E_REPORTER:-}" ]; then reporter=(--test-reporter="$E2E_REPORTER"); fi
exec node --test "${reporter[@]}" --test-concurrency="$jobs" --test-timeout=600000 "$@"
