#!/usr/bin/env bash
# Installs what is missing, builds Vellicor and starts the editor.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh" vellicor
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Vellicor is built (build/vellicor) but cannot start here: this session has no display." >&2
  echo "Run it from a desktop session, or under a virtual display: xvfb-run -a build/vellicor" >&2
  exit 1
fi
exec "$ROOT/build/vellicor" "$@"
