#!/usr/bin/env bash
# Runs every benchmark and prints its figures. Build first (scripts/build.sh).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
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
    *desktop*) xvfb-run -a -s "-screen 0 1920x1080x24" node "$script" || status=1 ;;
    *) node --expose-gc "$script" || status=1 ;;
  esac
done
exit $status
