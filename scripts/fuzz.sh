#!/usr/bin/env bash
# Fuzzes the ranking reader with libFuzzer for $1 seconds (default 45).
# Exits non-zero when the fuzzer finds a crash, a leak or undefined
# behaviour; the input that did it is left in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
bash scripts/deps.sh
root=$(pwd)
out="$root/${FUZZ_DIR:-build-fuzz}"
mkdir -p "$out/corpus"
rm -rf "$out/tmp" && mkdir -p "$out/tmp"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$root/flow/ranking.cpp" "$root/tests/fuzz/ranking_reader_fuzz.cpp" \
  -o "$out/ranking_reader_fuzz"
# The fuzzer works in a folder of its own, so every path it is given is absolute.
TMPDIR="$out/tmp" "$out/ranking_reader_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/" \
  "$out/corpus" "$root/tests/fuzz/seeds"
