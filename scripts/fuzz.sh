#!/usr/bin/env bash
# Fuzzes, with libFuzzer, the ranking file (read, insert, save) and the
# picture decoder, splitting $1 seconds (default 45) between the two.
# Exits non-zero when either finds a crash, a leak or undefined behaviour;
# the input that did it is left in build-fuzz/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
bash scripts/deps.sh
root=$(pwd)
out="$root/${FUZZ_DIR:-build-fuzz}"
# The ranking target saves a file for every input: a folder in memory keeps
# that fast. Every path a fuzzer is given is absolute, since it works there.
scratch_base="$out"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch_base=/dev/shm
fi
mkdir -p "$out"
scratch=$(mktemp -d "$scratch_base/stg-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
share=$(( (seconds + 1) / 2 ))

# fuzz NAME SEEDS MAX_LEN SOURCES...
fuzz() {
  local name=$1 seeds=$2 max_len=$3
  shift 3
  mkdir -p "$out/$name/corpus"
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "$@" -o "$out/$name/$name" || return 1
  TMPDIR="$scratch" "$out/$name/$name" -max_total_time="$share" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/$name/" \
    "$out/$name/corpus" "$root/tests/fuzz/seeds/$seeds"
}

failed=0
fuzz ranking_reader_fuzz ranking 8192 "$root/flow/ranking.cpp" "$root/tests/fuzz/ranking_reader_fuzz.cpp" || failed=1
fuzz bmp_decode_fuzz bmp 16384 "$root/platform/core/bmp.cpp" "$root/tests/fuzz/bmp_decode_fuzz.cpp" || failed=1
exit "$failed"
