#!/usr/bin/env bash
# Installs what is missing, builds Vellicor and runs every test: the host's
# unit tests, the front end's type check and unit tests, the browser tests
# and the end-to-end tests of the real executable, each desktop test file in
# a virtual display of its own. Browser and desktop test files run several at
# a time (scripts/jobs.sh). Prints each suite's wall time and, last, how many
# tests passed and failed over all suites.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/jobs.sh"

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
failed=()
passed_count=0
failed_count=0

# Adds the counts of a suite's summary (ctest, vitest or node --test).
count() {
  local log="$1" status="$2" counts
  counts="$(node "$ROOT/scripts/test-counts.mjs" "$log")"
  local pass="${counts% *}" fail="${counts#* }"
  # A suite that failed without counting a failed test (a type error, a crash)
  # still counts as one failure.
  if [ "$status" -ne 0 ] && [ "$fail" -eq 0 ]; then fail=1; fi
  passed_count=$((passed_count + pass))
  failed_count=$((failed_count + fail))
}

# Each suite has a time limit, so that a hung test fails the run instead of
# stalling it.
run() {
  local name="$1" limit="$2"; shift 2
  local log="$logs/${#failed[@]}-$RANDOM.log" started status
  echo "=== $name"
  started=$SECONDS
  timeout -k 30 "$limit" "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  echo "=== $name: $((SECONDS - started)) s$([ "$status" -ne 0 ] && echo ", FAILED")"
  [ "$status" -ne 0 ] && failed+=("$name")
  count "$log" "$status"
}

started=$SECONDS
set -e
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"
bash "$ROOT/scripts/build-cloud-test.sh"
set +e
echo "=== setup and build: $((SECONDS - started)) s"

mkdir -p "$ROOT/artifacts"
run "host unit tests" 600 ctest --test-dir "$ROOT/build" --output-on-failure -j"$(nproc)"
run "front-end type check" 600 bash -c "cd '$ROOT/frontend' && npx tsc --noEmit -p . && npx tsc --noEmit -p test-pages"
run "front-end unit tests" 900 bash -c "cd '$ROOT/frontend' && npx vitest run"
run "test pages build" 600 bash -c "cd '$ROOT/frontend' && npm run --silent build:test-pages >/dev/null"
run "browser tests" 1800 node --test --test-reporter=tap --test-concurrency="${BROWSER_JOBS:-$(browser_jobs)}" --test-timeout=600000 "$ROOT"/tests/browser/*.test.mjs
run "desktop end-to-end tests" 1500 env E2E_REPORTER=tap bash "$ROOT/tests/e2e/run.sh"

echo "=== all: $((SECONDS - started)) s"
[ ${#failed[@]} -gt 0 ] && echo "FAILED: ${failed[*]}"
echo "$passed_count passed, $failed_count failed"
[ ${#failed[@]} -eq 0 ] && [ "$failed_count" -eq 0 ]
