#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the game's own sources (not the tests,
# benchmarks or fuzzers) and prints each finding once, as warnings: it exits 0 whatever it finds,
# and 1 only when it cannot run. Usage: tools/tidy.sh [BUILD_DIR] (default build), a build
# configured with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing (configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2
  exit 1
fi
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
if [ -z "$runner" ]; then
  echo "tidy: run-clang-tidy is not installed (Debian package clang-tidy)" >&2
  exit 1
fi
jobs=$(nproc 2>/dev/null || echo 2)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$runner" -quiet -p "$build" -j "$jobs" "$PWD/(app|content|engine|game|tools)/" >"$out" 2>&1 || true
# One line a finding, relative paths, no colours.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '^/.*: warning: ' | sed "s#^$PWD/##" | sort -u || true)
if [ -z "$findings" ]; then
  echo "tidy: no findings"
else
  printf '%s\n' "$findings" | sed 's/^/tidy: /'
  echo "tidy: $(printf '%s\n' "$findings" | wc -l) findings (warnings; tools/README.md explains the ones that stand)"
fi
