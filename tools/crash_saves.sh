#!/usr/bin/env bash
# Kills a saving game at random moments and checks the saved profile after each kill.
#   tools/crash_saves.sh N [BUILD_DIR]      (BUILD_DIR default: build)
# Starts tools/save_churn (earns, spends and saves without end through the real profile store) N
# times, kills it with SIGKILL after a random 10 to 250 ms each time, and then checks the store
# with the sqlite3 command-line tool (PRAGMA integrity_check) and Python's JSON parser: the record
# must be whole (every member, 24 skins) and hold either the last record whose write returned or
# the one being written when the kill came, never anything else. The next run must read what the
# check found. Prints a summary; exits 1 when any kill left a bad record.
set -euo pipefail
cd "$(dirname "$0")/.."

n=${1:-}
build=${2:-build}
case "$n" in
  '' | *[!0-9]*) echo "crash_saves.sh: N must be a whole number (usage: tools/crash_saves.sh N [BUILD_DIR])" >&2; exit 2 ;;
esac
command -v sqlite3 >/dev/null || { echo "crash_saves.sh: the sqlite3 tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "crash_saves.sh: python3 is missing" >&2; exit 2; }
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# RR_NO_BUILD=1 runs the program already built (while the tree is mid-change).
if [ "${RR_NO_BUILD:-0}" != 1 ] && ! out=$(cmake --build "$build" --target save_churn 2>&1); then
  echo "$out" | tail -n 30 >&2
  echo "crash_saves.sh: building save_churn in $build failed" >&2
  exit 1
fi
churn="$build/tools/save_churn"

work=$(mktemp -d "${TMPDIR:-/tmp}/rr-crash-saves-XXXXXX")
keep_work=0
trap '[ "$keep_work" -eq 1 ] || rm -rf "$work"' EXIT
db="$work/data/profile.db"
mkdir -p "$work/data"

# One check after one kill: prints "new", "old", "settled" or "BAD <why>".
check() {
  python3 - "$1" "$2" "$3" "$4" <<'PY'
import json, sys
journal, stored_hex, integrity, previous_file = sys.argv[1:5]
try:
    previous = open(previous_file, encoding="utf-8").read()
except FileNotFoundError:
    previous = ""
def bad(why):
    print("BAD " + why); sys.exit(0)
if integrity.strip() != "ok":
    bad("integrity_check says " + integrity.strip().replace("\n", " | "))
try:
    lines = open(journal, "rb").read().split(b"\n")
except FileNotFoundError:
    lines = [b""]  # killed before it opened its journal
lines = lines[:-1]  # the part after the last newline is a line the kill cut short (or nothing)
saved, pending, loaded = None, None, None
for l in lines:
    if l.startswith(b"P "):
        pending = l[2:]
    elif l == b"S":
        saved, pending = pending, None
    elif l == b"F":
        pending = None
    elif l.startswith(b"L "):
        loaded = l[2:]
if previous and loaded is not None and loaded.decode() != previous:
    bad("this run read a record other than the one found after the last kill")
first_save_pending = saved is None and not previous
if first_save_pending and "no such table: kv" in stored_hex:
    stored_hex = ""  # killed before the store had made its table
try:
    stored = bytes.fromhex(stored_hex.strip())
except ValueError:
    bad("the stored value is not readable: " + stored_hex.strip()[:120])
# What the next run must read.
open(previous_file, "w", encoding="utf-8").write(stored.decode("utf-8", "replace"))
if not stored:
    if first_save_pending:
        print("settled"); sys.exit(0)  # killed before the first save returned
    bad("no record is stored")
try:
    record = json.loads(stored.decode("utf-8"))
except Exception as e:
    bad("the record is not JSON: " + str(e))
members = ["tuto_done", "name", "coins_count", "crowns_count", "current_level", "current_skin",
           "skin_unlocked", "sound_on", "vibration_on"]
if not isinstance(record, dict) or list(record) != members:
    bad("the record is not whole: " + stored.decode()[:120])
if len(record["skin_unlocked"]) != 24 or record["coins_count"] < 0 or record["crowns_count"] < 0:
    bad("the record breaks the profile's rules")
old = saved if saved is not None else (previous.encode() if previous else None)
if pending is not None and stored == pending:
    print("new")
elif old is not None and stored == old:
    print("old" if pending is not None else "settled")
else:
    bad("the record is neither the old nor the new one: " + stored.decode()[:120])
PY
}

counts_new=0 counts_old=0 counts_settled=0 counts_bad=0 saves=0
previous="$work/previous"
for ((i = 1; i <= n; i++)); do
  journal="$work/journal.$i"
  "$churn" --data-dir "$work/data" --journal "$journal" --seed "$i" 2>"$work/churn.$i.err" &
  pid=$!
  sleep "0.$(printf '%03d' $((10 + RANDOM % 241)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  integrity=$(sqlite3 -batch "$db" "PRAGMA integrity_check;" 2>&1 || true)
  stored_hex=$(sqlite3 -batch -noheader "$db" "SELECT hex(value) FROM kv WHERE key = 'user_data';" 2>&1 || true)
  verdict=$(check "$journal" "$stored_hex" "$integrity" "$previous")
  if grep -q "repaired\|not a JSON object\|cannot" "$work/churn.$i.err"; then
    verdict="BAD the game complained: $(head -n 1 "$work/churn.$i.err")"
  fi
  [ -f "$journal" ] && saves=$((saves + $(grep -c '^S$' "$journal" || true)))
  case "$verdict" in
    new) counts_new=$((counts_new + 1)) ;;
    old) counts_old=$((counts_old + 1)) ;;
    settled) counts_settled=$((counts_settled + 1)) ;;
    *)
      counts_bad=$((counts_bad + 1))
      keep_work=1
      echo "crash_saves: kill $i: ${verdict#BAD }" >&2
      ;;
  esac
  rm -f "$journal" "$work/churn.$i.err"
done

good=$((counts_new + counts_old + counts_settled))
echo "crash_saves: $good of $n kills left a whole record holding the old or the new values" \
  "($counts_new new, $counts_old old, $counts_settled between saves; $saves saves completed in all)"
if [ "$counts_bad" -ne 0 ]; then
  echo "crash_saves: $counts_bad kills left a bad record; the store and journals are kept in $work" >&2
  exit 1
fi
