#!/usr/bin/env bash
# Builds the front end and the desktop executable (build/vellicor) with its tests.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build" -j"$(nproc)"
