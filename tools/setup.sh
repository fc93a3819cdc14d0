#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with. Idempotent: when every package is
# already there it only asks dpkg and returns.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev libstb-dev
  nlohmann-json3-dev libsqlite3-dev libcli11-dev
  xvfb xauth libgl1-mesa-dri libegl-dev mesa-utils fonts-dejavu-core
  clang libclang-rt-14-dev sqlite3 strace parallel
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || echo "setup: apt-get update failed; trying the cached package lists"
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
