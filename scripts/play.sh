#!/usr/bin/env bash
# Builds the game and starts it. Without the original asset files beside the
# program, it generates placeholder pictures, music and sounds first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh play
build=${BUILD_DIR:-build}
# Only the game and the asset tool: playing needs no test toolchain.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTG_TESTS=OFF -DSTG_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target stg stg_assets
game_dir="$build/game"
mkdir -p "$game_dir"
cp "$build/stg" "$game_dir/stg"
if [ ! -f "$game_dir/tex/title.bmp" ]; then
  echo "no asset files beside the game: generating placeholders into $game_dir"
  "$build/tools/stg_assets" "$game_dir"
fi
exec "$game_dir/stg" "$@"
