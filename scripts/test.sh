#!/usr/bin/env bash
# Installs what is missing, builds Vellicor and runs every test: the host's
# unit tests, the front end's type check and unit tests, and the end-to-end
# tests of the real executable in a virtual display.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
set -e
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"
bash "$ROOT/scripts/build-cloud-test.sh"
set +e

failed=()
# Each suite has a time limit, so that a hung test fails the run instead of
# stalling it.
run() {
  local name="$1" limit="$2"; shift 2
  echo "=== $name"
  if ! timeout -k 30 "$limit" "$@"; then failed+=("$name"); fi
}

mkdir -p "$ROOT/artifacts"
run "host unit tests" 600 ctest --test-dir "$ROOT/build" --output-on-failure -j"$(nproc)"
run "front-end type check" 600 bash -c "cd '$ROOT/frontend' && npx tsc --noEmit -p ."
run "front-end unit tests" 900 bash -c "cd '$ROOT/frontend' && npx vitest run"
run "test pages build" 600 bash -c "cd '$ROOT/frontend' && npm run --silent build:test-pages >/dev/null"
run "browser tests" 1800 node --test --test-concurrency=1 --test-timeout=180000 "$ROOT"/tests/browser/*.test.mjs
run "desktop end-to-end tests" 1500 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$ROOT/tests/e2e/run.sh"

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test suites passed."
