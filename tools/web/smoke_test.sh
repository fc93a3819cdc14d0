#!/usr/bin/env bash
# Builds the browser build and runs its smoke test in headless Chromium (tools/web/smoke_test.mjs):
# the menu drawn, the recorded tutorial (web/tests/tutorial.script) played by touch events to the
# winner screen, its 25 coins and crown in the profile after a reload, an offline start. The
# screenshots go to BUILD_DIR/smoke/.
#
#   tools/web/smoke_test.sh [BUILD_DIR]     (default: build-web)
# Exit status: 0 pass, 1 fail, 2 timeout, 3 emscripten or chromium cannot be installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-web}"
"$root/tools/web/build.sh" "$build" >&2 || exit $?
# node 20 has WebSocket behind a flag; later versions have it on.
flags=()
node -e 'process.exit(typeof WebSocket === "undefined" ? 1 : 0)' 2>/dev/null ||
  flags=(--experimental-websocket)
exec node "${flags[@]}" --no-warnings "$root/tools/web/smoke_test.mjs" "$build/site" \
  "$root/web/tests/tutorial.script" "$build/smoke"
