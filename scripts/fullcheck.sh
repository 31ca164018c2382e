#!/usr/bin/env bash
# The full check, longer than CI's: scripts/test.sh with every fuzz target
# run for KV_FUZZ_SECONDS (default 300 s), then the determinism digests of
# every test folder built with gcc and with clang, each at -O0 and at -O3,
# without sanitizers. All four must give the values the tests pin. Last,
# every sanitizer test program runs as one process with its tests shuffled,
# under two seeds: a test that leaves the process changed fails another.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
jobs=$(nproc)

KV_FUZZ_SECONDS=${KV_FUZZ_SECONDS:-300} scripts/test.sh

for compiler in gcc clang; do
  for level in 0 3; do
    dir=build/digests-$compiler-O$level
    if [ "$compiler" = clang ]; then cc=clang cxx=clang++; else cc=gcc cxx=g++; fi
    echo "== digests, $compiler -O$level"
    CC=$cc CXX=$cxx cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS_RELEASE="-O$level" -DCMAKE_CXX_FLAGS_RELEASE="-O$level" \
      -DKV_TESTS=OFF -DKV_DIGESTS=ON -DKV_BENCH=OFF >/dev/null
    ninja -C "$dir" -j "$jobs"
    for program in "$dir"/digest_*; do
      [ -x "$program" ] || continue
      echo "$(basename "$program")"
      "$program" --gtest_filter='*Digest*' --gtest_brief=1
    done
  done
done
# The korvane suites run the game in processes of their own: nothing shared.
echo "== shuffled test programs, seeds 7 and 42"
build=${KV_TEST_BUILD:-build/asan}
for seed in 7 42; do
  find "$build" -maxdepth 1 -type f -perm -u+x -name "test_*" ! -name "*.*" | xargs -P "$jobs" -I{} sh -c \
    '"$1" --gtest_shuffle --gtest_random_seed='"$seed"' --gtest_brief=1 "--gtest_filter=-Korvane*:*/Korvane*" >"$1.shuffle.log" 2>&1 || { echo "$1 failed shuffled (seed '"$seed"'), see $1.shuffle.log"; exit 255; }' _ {}
done
echo "full check passed"
