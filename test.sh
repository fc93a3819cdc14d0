#!/usr/bin/env bash
# Sets up a fresh machine (Debian packages), builds Round Rush and runs every test: a normal build
# and a build of the tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup.sh

echo "== format"
./tools/check_format.sh

jobs=$(nproc 2>/dev/null || echo 2)
export SDL_AUDIODRIVER=dummy
export CTEST_OUTPUT_ON_FAILURE=1

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRR_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build -j "$jobs" --timeout 300

echo "== static checks (clang-tidy, warnings)"
./tools/tidy.sh build

echo "== build (sanitizers)"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRR_SANITIZE=ON -DRR_BUILD_BENCH=OFF \
  -DRR_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
echo "== tests (sanitizers)"
# The windowed game's runs leave Mesa's software driver holding memory: tests/app/lsan.supp names
# that driver and nothing else.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/app/lsan.supp" \
  ctest --test-dir build-sanitize -j "$jobs" --timeout 600

echo "== fuzz targets over their seed corpora (clang, libFuzzer)"
./tools/fuzz.sh 0

echo "== browser build and its smoke test in headless Chromium"
# Skipped, with a line saying so, only when emscripten or chromium cannot be installed.
web_status=0
# A browser build that does not build fails the run (status 3: emscripten cannot be installed).
RR_JOBS="$jobs" ./tools/web/build.sh build-web || web_status=$?
if [ "$web_status" -ne 0 ] && [ "$web_status" -ne 3 ]; then
  echo "== web build failed (status $web_status)"
  exit "$web_status"
fi
[ "$web_status" -eq 3 ] || RR_JOBS="$jobs" ./tools/web/smoke_test.sh build-web || web_status=$?
if [ "$web_status" -eq 3 ]; then
  echo "== web: SKIPPED: emscripten or chromium cannot be installed on this machine"
elif [ "$web_status" -ne 0 ]; then
  echo "== web smoke test FAILED (status $web_status)"
  exit "$web_status"
fi

echo "== all tests passed"
