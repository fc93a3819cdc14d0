#!/usr/bin/env bash
# Sets up a fresh machine, builds Round Rush and starts it. Extra arguments go to the game
# (./play.sh --help lists them). What the setup and the build print goes to standard error, so the
# game's standard output (a report with --report -) is the game's alone.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup.sh >&2
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target round-rush >&2
exec ./build/app/round-rush "$@"
