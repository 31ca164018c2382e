#!/usr/bin/env bash
# The full check, longer than CI's: scripts/test.sh with every fuzz target
# run for KV_FUZZ_SECONDS (default 300 s), then the determinism digests of
# every test folder built with gcc and with clang, each at -O0 and at -O3,
# without sanitizers. All four must give the values the tests pin.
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
echo "full check passed"
