#!/usr/bin/env bash
# Builds the browser build (Release) into BUILD_DIR/site: installs what it needs first
# (tools/web/setup.sh). Exit status 3 when emscripten or chromium cannot be installed.
#
#   tools/web/build.sh [BUILD_DIR]          (default: build-web)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-web}"
"$root/tools/setup.sh"
"$root/tools/web/setup.sh" "$build" || exit $?
# Debian's emscripten needs Debian's node modules (acorn) on node's path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EM_CACHE="${EM_CACHE:-}"
[ -z "$EM_CACHE" ] && unset EM_CACHE
jobs="${RR_JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$jobs" --target round-rush
