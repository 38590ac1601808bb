#!/usr/bin/env bash
# Runs the end-to-end tests inside a display (start it with xvfb-run), with a
# window manager as a desktop has one.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
node --test --test-concurrency=1 --test-timeout=180000 "$here"/*.test.mjs "$@"
status=$?
kill "$wm" 2>/dev/null
exit $status
