#!/usr/bin/env bash
# Builds with AddressSanitizer + UndefinedBehaviorSanitizer, runs every test
# through ctest, then runs each fuzz target briefly on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
build=${KV_TEST_BUILD:-build/asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_SANITIZE=ON -DKV_WERROR=ON -DKV_BENCH=ON >/dev/null
ninja -C "$build" -j "$jobs"
ctest_log=$(mktemp)
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 | tee "$ctest_log"
total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$ctest_log" | tail -1)
rm -f "$ctest_log"

scripts/tsan.sh # the threaded network transport again under ThreadSanitizer

# The pinned digests must not depend on the compiler or optimisation level:
# the build above is gcc -O2; check them again with clang -O0.
if [ -d tests/physics ]; then
  clang_build=build/clang-o0
  CC=clang CXX=clang++ cmake -S . -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKV_WERROR=ON -DKV_BENCH=OFF >/dev/null
  ninja -C "$clang_build" -j "$jobs" test_physics
  "$clang_build/test_physics" --gtest_filter='*Digest*' --gtest_brief=1
fi

# Fuzz targets: a short bounded run each on the corpus kept in the repo.
if [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
  fuzz_build=build/fuzz
  CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
  ninja -C "$fuzz_build" -j "$jobs"
  seconds=${KV_FUZZ_SECONDS:-20}
  for target in "$fuzz_build"/fuzz/fuzz_*; do
    name=$(basename "$target"); name=${name#fuzz_}
    corpus=$(mktemp -d)
    cp -r "fuzz/corpus/$name/." "$corpus/" 2>/dev/null || true
    echo "fuzzing $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      "$corpus" 2>"$corpus.log" || { tail -50 "$corpus.log"; exit 1; }
    rm -rf "$corpus" "$corpus.log"
  done
fi
echo "tests: ${total:-0} passed, 0 failed"
