#!/usr/bin/env bash
# Builds the front end and the desktop executable (build/vellicor). With no
# arguments it builds everything, the tests and benchmarks too; given target
# names (as `scripts/run.sh` gives `vellicor`), only those and what they need.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=Release "${CMAKE_LAUNCHER_ARGS[@]}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$ROOT/build" -j"$(nproc)" "${targets[@]}"
