#!/usr/bin/env bash
# Installs what is missing, builds Vellicor and runs every test: the host's
# unit tests, the front end's type check and unit tests, and the end-to-end
# tests of the real executable in a virtual display.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
set -e
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"
set +e

failed=()
run() {
  local name="$1"; shift
  echo "=== $name"
  if ! "$@"; then failed+=("$name"); fi
}

mkdir -p "$ROOT/artifacts"
run "host unit tests" ctest --test-dir "$ROOT/build" --output-on-failure -j"$(nproc)"
run "front-end type check" bash -c "cd '$ROOT/frontend' && npx tsc --noEmit -p ."
run "front-end unit tests" bash -c "cd '$ROOT/frontend' && npx vitest run"
run "test pages build" bash -c "cd '$ROOT/frontend' && npm run --silent build:test-pages >/dev/null"
run "browser tests" node --test --test-concurrency=1 "$ROOT"/tests/browser/*.test.mjs
run "desktop end-to-end tests" xvfb-run -a -s "-screen 0 1920x1080x24" bash "$ROOT/tests/e2e/run.sh"

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test suites passed."
