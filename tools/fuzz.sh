#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang with libFuzzer, ASan and UBSan) in build-fuzz/ and runs them
# all at once, each for SECONDS of fuzzing (default 60). With 0 it fuzzes nothing: every target
# runs once over each file of its seed corpus, so a crash found once stays fixed (./test.sh does
# this). New inputs go to build-fuzz/corpus/<target>/, crashing ones to build-fuzz/crashes/.
# One input that runs longer than RR_FUZZ_TIMEOUT seconds (default 10) counts as a hang and fails
# the run, in both modes (libFuzzer's -timeout). RR_FUZZ_JOBS sets the build's parallel jobs
# (default: every core) and RR_FUZZ_BUILD_DIR its folder.
#   tools/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
build=${RR_FUZZ_BUILD_DIR:-build-fuzz}
timeout=${RR_FUZZ_TIMEOUT:-10}
case "$timeout" in
  '' | *[!0-9]* | 0) echo "fuzz.sh: RR_FUZZ_TIMEOUT must be a whole number of seconds above 0, not '$timeout'" >&2; exit 2 ;;
esac
jobs=${RR_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (tools/setup.sh installs it)" >&2; exit 2; }
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The build's output (clang's warnings about code the main build checks with g++) goes to a log.
if ! cmake --build "$build" -j "$jobs" --target fuzz_targets >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  echo "fuzz.sh: the fuzz build failed (whole log: $build/build.log)" >&2
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0

# libFuzzer's own -timeout is an alarm that does not always fire (an input of 12 s passed a limit
# of 5 s about one run in two), so each process also runs under timeout(1): a corpus file under a
# limit of its own, a fuzzing run under its length plus a margin.
if [ "$seconds" -eq 0 ]; then
  for t in "${targets[@]}"; do
    mapfile -t seeds < <(find "fuzz/corpus/$t" -type f | sort)
    log="$build/$t.replay.log"
    : >"$log"
    hung=()
    crashed=()
    for seed in "${seeds[@]}"; do
      status=0
      timeout -k 5 "$timeout" "$build/fuzz_$t" -runs=1 -timeout="$timeout" "$seed" >"$log.one" 2>&1 ||
        status=$?
      cat "$log.one" >>"$log"
      case "$status" in
        0) ;;
        124 | 137) hung+=("$seed") ;;
        *) if grep -q 'libFuzzer: timeout' "$log.one"; then hung+=("$seed"); else crashed+=("$seed"); fi ;;
      esac
    done
    if [ ${#hung[@]} -eq 0 ] && [ ${#crashed[@]} -eq 0 ]; then
      echo "fuzz: $t: ${#seeds[@]} corpus files, no crash, none over ${timeout} s"
      rm -f "$log.one"
      continue
    fi
    rm -f "$log.one"
    for seed in "${hung[@]}"; do echo "fuzz: $t: $seed ran over ${timeout} s (a hang)" >&2; done
    for seed in "${crashed[@]}"; do echo "fuzz: $t: $seed crashed" >&2; done
    echo "fuzz: $t: FAILED over its corpus (see $log)" >&2
    tail -n 30 "$log" >&2
    failed=1
  done
  exit "$failed"
fi

mkdir -p "$build/crashes"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  timeout -k 5 $((seconds + 2 * timeout + 60)) \
    "$build/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout="$timeout" -rss_limit_mb=2048 \
    -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "fuzz/corpus/$t" \
    >"$build/$t.fuzz.log" 2>&1 &
  pids+=($!)
done
overdue=()
for i in "${!targets[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  overdue[$i]=0
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then overdue[$i]=1; fi
done

printf '%-18s %8s %14s %10s %8s\n' target seconds executions exec/s crashes
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log="$build/$t.fuzz.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
  crashes=$(find "$build/crashes" -name "$t-*" -type f | wc -l)
  printf '%-18s %8s %14s %10s %8s\n' "$t" "$seconds" "${runs:-?}" "${rate:-?}" "$crashes"
  if [ "${overdue[$i]}" -eq 1 ]; then
    echo "fuzz: $t hung: an input ran on past the run's ${seconds} s and its own ${timeout} s limit did not stop it, so the run was stopped (see $log)" >&2
    failed=1
  elif [ "$crashes" -ne 0 ] || grep -q 'ERROR: libFuzzer\|ERROR: AddressSanitizer\|runtime error' "$log"; then
    echo "fuzz: $t crashed or hung (over ${timeout} s on one input); its input is in $build/crashes/ (fix it, then add the input to fuzz/corpus/$t/)" >&2
    failed=1
  fi
done
exit "$failed"
