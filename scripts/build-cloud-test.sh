#!/usr/bin/env bash
# Builds the cloud test build (build-cloud/vellicor): the editor with its
# service origins on this machine's fixed test ports, trusting only the
# certificate that tests/e2e/cloud.test.mjs writes into build-cloud before it
# starts the fake account service. Never ship this build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out="$ROOT/build-cloud"
cmake -S "$ROOT" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DVELLICOR_ACCOUNT_SERVICE_BASE=https://localhost:47613 \
  -DVELLICOR_TELEMETRY_SERVICE_BASE=https://127.0.0.1:47614 \
  -DVELLICOR_SERVICE_CA_FILE="$out/service-ca.pem" >/dev/null
cmake --build "$out" -j"${JOBS:-$(nproc)}" --target vellicor xclose
