#!/usr/bin/env bash
# Makes the README's screenshots with the game's own --screenshot: the main menu, the skin screen,
# the tutorial's first prompt, round 0's start grid with the player's marker, a round-0 race, a
# result screen, the results table of a round the bots raced, the watching view, the pause menu,
# at 540 x 960, into docs/. The race and the result need a player past the tutorial: the autopilot
# plays it first into a scratch profile.
#
#   tools/screenshots.sh [BUILD_DIR]        (default: build; RR_NO_BUILD=1 uses what is built)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
game="$build/app/round-rush"
if [[ "${RR_NO_BUILD:-0}" != 1 ]]; then cmake --build "$build" --target round-rush >/dev/null; fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

veteran="$scratch/veteran"
mkdir -p "$veteran"
"$game" --headless --data-dir "$veteran" --autopilot --matches 1 >/dev/null

shoot() {  # NAME PROFILE(none|veteran) SCRIPT
  local name="$1" profile="$2" script="$scratch/$1.script"
  printf '%b' "$3" >"$script"
  local data=(--no-save)
  if [[ "$profile" == veteran ]]; then
    cp -r "$veteran" "$scratch/$name.profile"
    rm -f "$scratch/$name.profile/profile.db.lock"
    data=(--data-dir "$scratch/$name.profile")
  fi
  SDL_VIDEODRIVER=offscreen "$game" "${data[@]}" --script "$script" \
    --screenshot "$root/docs/$name.png" --width 540 --height 960 >/dev/null
  echo "docs/$name.png"
}

shoot main_menu none 'wait 2\n'
shoot skins none 'wait 1.5\ntap GlobalCanvas/MainMenu/Customize\nwait 1.5\n'
shoot tutorial none 'wait 1.5\ntap GlobalCanvas/MainMenu/Play\nwait-for GlobalCanvas/GameplayUI/Go/Leave\nwait 1\n'
shoot start_grid veteran 'wait 1.5\ntap GlobalCanvas/MainMenu/Play\nwait-for GlobalCanvas/GameplayUI/Countdown\nwait 0.6\n'
shoot race veteran 'wait 1.5\ntap GlobalCanvas/MainMenu/Play\nwait-for GlobalCanvas/GameplayUI/Go/Leave\nstick 0.3 1 2\nwait 2\n'
shoot result veteran 'wait 1.5\ntap GlobalCanvas/MainMenu/Play\nwait-for GlobalCanvas/GameplayUI/Go/Leave\nwait 1\ntap GlobalCanvas/GameplayUI/Go/Leave\nwait-for GlobalCanvas/GameplayUI/Result\nwait 1.5\n'
shoot pause veteran 'wait 1.5\ntap GlobalCanvas/MainMenu/Play\nwait-for GlobalCanvas/GameplayUI/Go/Leave\nstick 0.3 1 2\nwait 2\nkey escape\nwait 1\n'
out='wait 1.5\ntap GlobalCanvas/MainMenu/Play\nwait-for GlobalCanvas/GameplayUI/Go/Leave\nwait 54\ntap GlobalCanvas/GameplayUI/Go/Leave\nwait-for GlobalCanvas/GameplayUI/Result\nwait 1.5\n'
shoot results_table veteran "$out"
shoot watching veteran "${out}tap GlobalCanvas/GameplayUI/Result/Watch\nwait 2\n"
