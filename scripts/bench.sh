#!/usr/bin/env bash
# Runs every benchmark and prints its figures. Builds what they need first:
# the desktop build with its benchmarks, the editor's page and the test pages.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/build.sh" || exit 1
(cd "$ROOT/frontend" && npm run --silent build:test-pages) || exit 1
status=0
for bench in "$ROOT"/build/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "=== $(basename "$bench")"
  "$bench" || status=1
done
for script in "$ROOT"/bench/*.mjs; do
  [ -f "$script" ] || continue
  echo "=== $(basename "$script")"
  case "$script" in
    # The web view benchmarks start a virtual display of their own.
    *-webview-bench.mjs) node "$script" || status=1 ;;
    *desktop*) xvfb-run -a -s "-screen 0 1920x1080x24" node "$script" || status=1 ;;
    *) node --expose-gc "$script" || status=1 ;;
  esac
done
exit $status
