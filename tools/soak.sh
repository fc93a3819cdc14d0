#!/usr/bin/env bash
# Soak: the headless game plays N autopilot matches under the sanitizer build, split over JOBS
# processes with a profile each, and every reward must be paid exactly once: the coins and crowns
# each report says were paid add up to the change of the profile stored on disk (read back with the
# sqlite3 tool), and the report's own profile after the run matches the stored one.
#   tools/soak.sh N [BUILD_DIR] [JOBS]     (BUILD_DIR default build-sanitize, JOBS default 4)
set -euo pipefail
cd "$(dirname "$0")/.."

n=${1:-}
build=${2:-build-sanitize}
jobs=${3:-4}
case "$n$jobs" in
  '' | *[!0-9]*) echo "soak.sh: N and JOBS must be whole numbers (usage: tools/soak.sh N [BUILD_DIR] [JOBS])" >&2; exit 2 ;;
esac
[ "$jobs" -ge 1 ] || jobs=1
command -v sqlite3 >/dev/null || { echo "soak.sh: the sqlite3 tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRR_SANITIZE=ON -DRR_BUILD_BENCH=OFF >/dev/null
fi
# RR_NO_BUILD=1 runs the program already built (while the tree is mid-change).
if [ "${RR_NO_BUILD:-0}" != 1 ] && ! out=$(cmake --build "$build" --target round-rush 2>&1); then
  echo "$out" | tail -n 30 >&2
  echo "soak.sh: building round-rush in $build failed" >&2
  exit 1
fi
game="$build/app/round-rush"

work=$(mktemp -d "${TMPDIR:-/tmp}/rr-soak-XXXXXX")
echo "soak: $n matches in $jobs processes; work in $work"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/app/lsan.supp}

pids=()
for ((j = 0; j < jobs; j++)); do
  m=$(( n / jobs + (j < n % jobs ? 1 : 0) ))
  [ "$m" -gt 0 ] || continue
  mkdir -p "$work/$j"
  "$game" --headless --autopilot --matches "$m" --seed $((1 + 100000 * j)) --data-dir "$work/$j" \
    --report "$work/$j/report.json" >"$work/$j/out.log" 2>&1 &
  pids+=("$j:$!")
done

failed=0
for entry in "${pids[@]}"; do
  j=${entry%%:*}
  if ! wait "${entry#*:}"; then
    echo "soak: process $j failed (exit status $?):" >&2
    grep -m 5 'ERROR\|runtime error\|LeakSanitizer\|round-rush:' "$work/$j/out.log" >&2 || tail -n 5 "$work/$j/out.log" >&2
    failed=1
    continue
  fi
  stored=$(sqlite3 -batch -noheader "$work/$j/profile.db" "SELECT value FROM kv WHERE key = 'user_data';")
  python3 - "$work/$j/report.json" "$stored" "$j" <<'PY' || failed=1
import json, sys
report = json.load(open(sys.argv[1]))
stored = json.loads(sys.argv[2])
j = sys.argv[3]
before, after = report["profile_before"], report["profile_after"]
coins = sum(m["coins_paid"] for m in report["matches"])
crowns = sum(m["crowns_paid"] for m in report["matches"])
for m in report["matches"]:
    if m["coins_paid"] != sum(r["coins_paid"] for r in m["rounds"]) or \
       m["crowns_paid"] != sum(r["crowns_paid"] for r in m["rounds"]):
        sys.exit("soak: process %s match %s: its rounds' payments do not add up" % (j, m["match"]))
problems = []
if stored["coins_count"] - before["coins_count"] != coins:
    problems.append("coins: stored change %d, paid %d" % (stored["coins_count"] - before["coins_count"], coins))
if stored["crowns_count"] - before["crowns_count"] != crowns:
    problems.append("crowns: stored change %d, paid %d" % (stored["crowns_count"] - before["crowns_count"], crowns))
if (after["coins_count"], after["crowns_count"]) != (stored["coins_count"], stored["crowns_count"]):
    problems.append("the report's profile after the run is not the stored one")
outcomes = {}
for m in report["matches"]:
    outcomes[m["outcome"]] = outcomes.get(m["outcome"], 0) + 1
print("soak: process %s: %d matches %s, paid %d coins and %d crowns; stored %d -> %d coins, %d -> %d crowns%s"
      % (j, len(report["matches"]), outcomes, coins, crowns, before["coins_count"], stored["coins_count"],
         before["crowns_count"], stored["crowns_count"], "" if not problems else "; " + "; ".join(problems)))
sys.exit(1 if problems else 0)
PY
done
if [ "$failed" -ne 0 ]; then
  echo "soak: FAILED; logs and profiles kept in $work" >&2
  exit 1
fi
echo "soak: $n matches, no sanitizer error, no leak, every reward paid exactly once"
rm -rf "$work"
