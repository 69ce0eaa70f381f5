#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Quick when all is present: apt is only called for what dpkg does not list.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg-dev libgif-dev
  nlohmann-json3-dev libfmt-dev
  libsdl2-dev libepoxy-dev libimgui-dev
  libfreetype-dev libfontconfig-dev fonts-liberation
  libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont libopenal-dev libcdio-dev
  libenet-dev libffi-dev libsqlite3-dev
  lua5.4 xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
