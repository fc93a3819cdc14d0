#!/usr/bin/env bash
# Sets up a fresh machine, builds Round Rush and starts it. Extra arguments go to the game
# (./play.sh --help lists them). What the setup and the build print goes to standard error, so the
# game's standard output (a report with --report -) is the game's alone.
set -euo pipefail
cd "$(dirname "$0")"

# ./play.sh --web [--lan] [--port N]: the browser build, served on 127.0.0.1 (--lan: on every
# address, for a phone on the same network).
if [ "${1:-}" = "--web" ]; then
  shift
  host=127.0.0.1
  port=8080
  while [ $# -gt 0 ]; do
    case "$1" in
      --lan) host=0.0.0.0 ;;
      --port) port="${2:?--port needs a number}"; shift ;;
      *) echo "play.sh --web: unknown option $1 (--lan, --port N)" >&2; exit 2 ;;
    esac
    shift
  done
  status=0
  ./tools/web/build.sh build-web >&2 || status=$?
  if [ "$status" -eq 3 ]; then
    echo "play.sh --web: emscripten or chromium cannot be installed on this machine" >&2
  fi
  [ "$status" -eq 0 ] || exit "$status"
  exec node tools/web/serve.mjs build-web/site "$host" "$port"
fi

./tools/setup.sh >&2
# CMAKE_BUILD_PARALLEL_LEVEL caps the build's parallel jobs (default: every core).
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target round-rush >&2
exec ./build/app/round-rush "$@"
