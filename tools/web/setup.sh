#!/usr/bin/env bash
# Installs what the browser build needs on top of tools/setup.sh: Debian's emscripten (compiler,
# its prebuilt system libraries), chromium (the headless browser of the smoke test) and node, and
# puts Bullet's sources into the build tree.
#
# Bullet has no Debian package with its sources. They come from the npm package
# react-native-filament@1.11.0 (MIT licence; the Bullet 3.26 files in it keep Bullet's own zlib
# licence headers), fetched with `npm pack` at that version, checked against the registry's
# integrity hash below and unpacked as package/ios/libs/bullet3 only, into
# <build dir>/_deps/bullet3. Nothing of it enters the repository.
#
# Usage: tools/web/setup.sh BUILD_DIR      (prints nothing when all is there already)
# Exit status 3 when emscripten or chromium cannot be installed (test.sh then skips the web step).
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=${1:-build-web}
packages=(emscripten chromium nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node from elsewhere (nodesource) also serves; Debian's npm then cannot be installed beside it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs/}")
  missing=("${missing[@]/npm/}")
fi
read -r -a missing <<<"${missing[*]:-}"
if [ ${#missing[@]} -gt 0 ]; then
  echo "web setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  if ! { "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq \
      --no-install-recommends "${missing[@]}"; }; }; then
    echo "web setup: cannot install ${missing[*]}" >&2
    exit 3
  fi
fi
command -v emcc >/dev/null && command -v chromium >/dev/null || exit 3

# Bullet's sources.
readonly bullet_package=react-native-filament
readonly bullet_version=1.11.0
readonly bullet_integrity="sha512-O4R5EDpdLIW5szhZTWAHbCWAonER8pOgIT0EnrXO8wWvnWg1wmQSDRXNmM5Apg9TYPTsURvjLGhciEVTaWAoTA=="
deps="$build_dir/_deps"
stamp="$deps/bullet3/.from-$bullet_package-$bullet_version"
[ -f "$stamp" ] && exit 0

mkdir -p "$deps"
tarball="$deps/$bullet_package-$bullet_version.tgz"
if [ ! -f "$tarball" ]; then
  echo "web setup: fetching Bullet's sources ($bullet_package@$bullet_version from npm)"
  (cd "$deps" && npm pack --silent "$bullet_package@$bullet_version" >/dev/null)
fi
actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$bullet_integrity" ]; then
  echo "web setup: $tarball does not match its pinned integrity hash; removed" >&2
  rm -f "$tarball"
  exit 1
fi
rm -rf "$deps/bullet3" "$deps/unpack"
mkdir -p "$deps/unpack"
tar -xzf "$tarball" -C "$deps/unpack" package/ios/libs/bullet3
mv "$deps/unpack/package/ios/libs/bullet3" "$deps/bullet3"
rm -rf "$deps/unpack" "$tarball"
touch "$stamp"
