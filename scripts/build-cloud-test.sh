#!/usr/bin/env bash
# Builds the service test build (build-cloud/vellicor, and the desktop tests'
# harness build-cloud/vellicor_harness): the editor with its
# service origins on this machine's fixed test ports (the account service on
# https://localhost:47613, telemetry on https://127.0.0.1:47614), trusting
# only a test certificate made beside it (service-ca.pem with its key
# service-key.pem), which the tests' fake services serve. Never ship this
# build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out="$ROOT/build-cloud"
mkdir -p "$out"
# A certificate for both test origins, made again when it is missing or
# within a day of its end.
if ! openssl x509 -checkend 86400 -noout -in "$out/service-ca.pem" >/dev/null 2>&1 || [ ! -f "$out/service-key.pem" ]; then
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 \
    -keyout "$out/service-key.pem" -out "$out/service-ca.pem" -subj "/CN=vellicor-test-services" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -addext "basicConstraints=critical,CA:TRUE" 2>/dev/null
fi
cmake -S "$ROOT" -B "$out" -DCMAKE_BUILD_TYPE=Release "${CMAKE_LAUNCHER_ARGS[@]}" \
  -DVELLICOR_ACCOUNT_SERVICE_BASE=https://localhost:47613 \
  -DVELLICOR_TELEMETRY_SERVICE_BASE=https://127.0.0.1:47614 \
  -DVELLICOR_SERVICE_CA_FILE="$out/service-ca.pem" >/dev/null
cmake --build "$out" -j"${JOBS:-$(nproc)}" --target vellicor vellicor_harness xclose
