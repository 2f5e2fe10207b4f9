#!/usr/bin/env bash
# Installs with apt-get what this machine lacks, for one of two purposes:
#   deps.sh play   building and playing the game: the compiler, CMake, SDL2
#                  with SDL_ttf, SDL_mixer and SDL_image, fontconfig, the IPA
#                  fonts, and the Vorbis encoder the placeholder music needs
#   deps.sh test   (the default) all of that, and GoogleTest, Google
#                  Benchmark, clang with its fuzzer and sanitizer runtimes,
#                  the Vorbis tools the sound tests encode with, and Xvfb
#                  with Mesa's software GL (GLX and EGL) for the pacing
#                  measurement, the SDL benchmarks and the OpenGL renderer's
#                  headless test
# Safe to run again: it does nothing when all is there.
set -euo pipefail
play=(cmake g++ make pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-ipafont-mincho libvorbis-dev)
test=(git libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-dev
  vorbis-tools xvfb libgl1-mesa-dri libglx-mesa0 libegl-mesa0)
case "${1:-test}" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac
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
