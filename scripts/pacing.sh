#!/usr/bin/env bash
# Measures frame pacing as a player's desktop sees it: the whole game
# (bench_game_sdl_pacing) in a window on a virtual X display (Xvfb), once
# on SDL's software renderer and once on its OpenGL renderer (Mesa's
# software GL here), with the dummy audio driver. Prints, for each, the
# share of 1,000 frame intervals within 16.67 +/- 1 ms.
# Run it after bash scripts/test.sh has built build/ (or set BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bench="${BUILD_DIR:-build}/bench/bench_game_sdl_pacing"
[ -x "$bench" ] || { echo "build $bench first (bash scripts/test.sh)" >&2; exit 1; }
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
for renderer in software opengl; do
  echo "== $renderer renderer"
  DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER="$renderer" SDL_AUDIODRIVER=dummy \
    "$bench" 2>/dev/null | grep -E "BM_"
done
