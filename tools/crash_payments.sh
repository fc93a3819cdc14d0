#!/usr/bin/env bash
# Kills the real game at every durable write of a payment and checks what the store holds after.
#   tools/crash_payments.sh [BUILD_DIR]      (BUILD_DIR default: build)
# Three runs of round-rush headless over a profile store of their own:
#   tutorial, closed   a new profile plays and wins the tutorial, collects 25 coins and 1 crown;
#   tutorial, tripled  the same, collected through the rewarded ad: 75 coins and 3 crowns;
#   lost round, x3     a profile past the tutorial loses round 0 and triples its 25 coins.
# Each run is repeated once per write the store makes to disk: the k-th pwrite64, fdatasync,
# fsync or ftruncate of the process gets SIGKILL (strace's injection) as it starts, for every k
# until a run finishes unkilled. After each kill the store must pass PRAGMA integrity_check and
# hold the profile from before the whole payment or after it (tutorial flag, coins and crowns
# together, never some of them), and the next start must read it without a repair.
# Prints one line per run; exits 1 when any kill left anything else.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
for tool in strace sqlite3 python3; do
  command -v "$tool" >/dev/null || {
    echo "crash_payments.sh: $tool is missing (tools/setup.sh installs it)" >&2
    exit 2
  }
done
game="$build/app/round-rush"
[ -x "$game" ] || { echo "crash_payments.sh: $game is not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/rr-crash-payments-XXXXXX")
keep_work=0
trap '[ "$keep_work" -eq 1 ] || rm -rf "$work"' EXIT

# A profile past the tutorial, stored the way the game stores it.
veteran='{"tuto_done":true,"name":"Player1","coins_count":1000,"crowns_count":5,"current_level":0,"current_skin":0,"skin_unlocked":[true,true,true,true,false,false,false,false,false,false,false,false,false,false,false,false,false,false,false,false,false,false,false,false],"sound_on":true,"vibration_on":false}'
cat >"$work/lost.script" <<'EOF'
wait 1.5
tap GlobalCanvas/MainMenu/Play
wait-for GlobalCanvas/GameplayUI/Go/Leave
wait-for GlobalCanvas/GameplayUI/Result/Collect 180
wait 2.5
tap GlobalCanvas/GameplayUI/Result/Collect
wait 12
EOF

# What the store holds, as "tuto_done coins crowns", "none" or "BAD <why>".
stored_state() {
  local db=$1
  [ -f "$db" ] || { echo none; return; }
  local integrity hex
  integrity=$(sqlite3 -batch "$db" "PRAGMA integrity_check;" 2>&1 || true)
  [ "$integrity" = ok ] || { echo "BAD integrity_check says: $(echo "$integrity" | head -n 2 | tr '\n' ' ')"; return; }
  hex=$(sqlite3 -batch -noheader "$db" "SELECT hex(value) FROM kv WHERE key = 'user_data';" 2>&1 || true)
  case "$hex" in *"no such table"*) echo none; return ;; esac
  python3 - "$hex" <<'PY'
import json, sys
text = bytes.fromhex(sys.argv[1].strip()).decode("utf-8", "replace")
if not text:
    print("none"); sys.exit(0)
try:
    r = json.loads(text)
except Exception as e:
    print("BAD the record is not JSON: " + str(e)); sys.exit(0)
members = ["tuto_done", "name", "coins_count", "crowns_count", "current_level", "current_skin",
           "skin_unlocked", "sound_on", "vibration_on"]
if not isinstance(r, dict) or list(r) != members or len(r["skin_unlocked"]) != 24:
    print("BAD the record is not whole: " + text[:100]); sys.exit(0)
print("%s %d %d" % (str(r["tuto_done"]).lower(), r["coins_count"], r["crowns_count"]))
PY
}

failures=0
# run NAME "ALLOWED STATES|..." SETUP FLAGS...: every kill point of one run.
run() {
  local name=$1 allowed=$2 setup=$3
  shift 3
  local kills=0 finished=0 seen=""
  for call in pwrite64 fdatasync fsync ftruncate; do
    for ((k = 1; ; k++)); do
      local dir="$work/$name.$call.$k"
      mkdir -p "$dir"
      if [ "$setup" = veteran ]; then
        "$game" --headless --frames 1 --data-dir "$dir" >/dev/null 2>&1
        sqlite3 -batch "$dir/profile.db" "UPDATE kv SET value = '$veteran' WHERE key = 'user_data';"
      fi
      local status=0
      # In a subshell whose own notice of the kill goes nowhere; it exits with the game's status.
      (
        strace -f -qq -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$k" \
          "$game" --headless --data-dir "$dir" "$@" >"$dir/out" 2>&1
        exit $?
      ) 2>/dev/null || status=$?
      local state
      state=$(stored_state "$dir/profile.db")
      if [[ "$state" != BAD* ]] && ! grep -qx -- "$state" <<<"${allowed//|/$'\n'}"; then
        state="BAD the store holds part of the payment: tuto_done coins crowns = $state"
      fi
      if [[ "$state" != BAD* ]] && [ "$state" != none ]; then
        # The next start reads what the kill left without a repair or a complaint.
        local again
        again=$("$game" --headless --frames 1 --data-dir "$dir" 2>&1 || true)
        if grep -q "repaired\|not a JSON object\|cannot\|damaged" <<<"$again"; then
          state="BAD the next start complained: $(head -n 1 <<<"$again")"
        fi
      fi
      if [[ "$state" == BAD* ]]; then
        failures=$((failures + 1))
        keep_work=1
        echo "crash_payments: $name, killed at $call #$k: ${state#BAD }" >&2
      else
        [[ " $seen " == *" $state "* ]] || seen="$seen $state"
        rm -rf "$dir"
      fi
      if [ "$status" -ne 137 ]; then
        finished=$((finished + 1))
        break  # this run made fewer than k such calls: every point of this kind is covered
      fi
      kills=$((kills + 1))
    done
  done
  echo "crash_payments: $name: $kills kills, every one left [${seen# }] (allowed: $allowed)"
}

run "tutorial-closed" "none|false 250 0|true 275 1" fresh --autopilot --matches 1
run "tutorial-tripled" "none|false 250 0|true 325 3" fresh --autopilot --collect-with-ad --matches 1
run "lost-round-x3" "true 1000 5|true 1075 5" veteran --script "$work/lost.script"

if [ "$failures" -ne 0 ]; then
  echo "crash_payments: $failures kills left a bad store; kept in $work" >&2
  exit 1
fi
echo "crash_payments: every kill left the profile from before the whole payment or after it"
