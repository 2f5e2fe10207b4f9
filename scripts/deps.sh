#!/usr/bin/env bash
# Installs with apt-get whatever the build, the tests and the game need and
# this machine lacks. Safe to run again: it does nothing when all is there.
set -euo pipefail
packages=(cmake g++ make pkg-config git libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-ipafont-mincho clang libclang-rt-dev libvorbis-dev vorbis-tools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
