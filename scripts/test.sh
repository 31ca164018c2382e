#!/usr/bin/env bash
# The test command, and CI's: every test under AddressSanitizer +
# UndefinedBehaviorSanitizer with gcc (the application's scripted screen
# runs, label korvane, against a release korvane in a stage of their own),
# the threaded transport under ThreadSanitizer, the headless game flow, the
# determinism digests of every test folder again with clang -O1, then each
# fuzz target briefly. Prints the time of each stage at the end.
# scripts/fullcheck.sh runs the longer check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

# The compiler cache keys on paths relative to the clone and not on its
# folder, so a fresh clone elsewhere (as CI's) can reuse a developer's objects.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
jobs=$(nproc)
fuzz_seconds=${KV_FUZZ_SECONDS:-}

stage_names=()
stage_seconds=()
stage_start=0
begin() {
  stage_names+=("$1")
  stage_start=$SECONDS
  echo "== $1"
}
end() { stage_seconds+=($((SECONDS - stage_start))); }
report() {
  local i
  echo "== time per stage (seconds, $jobs cores)"
  for i in "${!stage_names[@]}"; do
    printf '%7s  %s\n' "${stage_seconds[$i]:-failed}" "${stage_names[$i]}"
  done
  printf '%7s  total\n' "$SECONDS"
}
trap report EXIT

begin "gcc ASan+UBSan build"
build=${KV_TEST_BUILD:-build/asan}
# Only what the tests need: no benchmarks (every developer build makes them).
# Libraries at -O1 with line tables only (-O2 costs half as much compile time
# again; scripts/fullcheck.sh covers the other levels). Not -Og: it compiles
# the library batches in a quarter less time, but the battle, physics and
# rules tests then run twice as long. The tests' own sources at -O0
# (optimising them under the sanitizers costs about five times the compile
# time; -Og a fifth more).
# Each test program runs as eight shards rather than one process per case.
# Test sources batch thirty-two to a unit (eight for developers, whose edits
# rebuild one batch): a folder's fixtures and the headers they pull in cost
# about twelve seconds of each batch's compile, and the tests' objects are
# over half of this build's.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DKV_TEST_FLAGS="-O0;-g1" -DKV_UNITY_TEST_BATCH=32 -DKV_TEST_SHARDS=8 -DKV_SANITIZE=ON -DKV_WERROR=ON -DKV_BENCH=OFF \
  -DKV_DEBUG_COMMANDS=ON >/dev/null
# Only what the stages below run: the test programs (they depend on korvane,
# kv_headless and the packs); the tools no stage runs (the standalone peer,
# the sound player, the progress simulator, the rating table, the shell demo)
# are left out.
mapfile -t test_targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(test_[A-Za-z0-9_]*\): .*EXECUTABLE.*/\1/p')
ninja -C "$build" -j "$jobs" "${test_targets[@]}" korvane kv_headless kv_packs
# The packs are data, the same from every configuration's tools: the later
# configurations read these instead of building the pack tools and their
# libraries again.
packs=$PWD/$build/packs
end

begin "gcc ASan+UBSan tests"
# One shard per core: the game's own runs (korvane with its in-process
# server) answer their logins in wall time, and more shards than cores made
# slow sanitizer logins miss their scripts. The scripted screen runs
# (label korvane) are left to the release stage below; the korvane runs of
# memory paths stay here.
# A shard's cap catches a hang, not a slow machine.
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 3600 -LE korvane
total=0
for program in "$build"/test_*; do
  [ -x "$program" ] || continue
  total=$((total + $("$program" --gtest_list_tests | grep -c '^  ')))
done
end

begin "ThreadSanitizer transport and battle series tests"
KV_PACKS_FROM="$packs" scripts/tsan.sh
end

# The release client serves two stages: the scripted screens and the game
# end to end. Its debug commands decode, as the scripted screens' cheats
# need (the flow sends none).
begin "release korvane build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=OFF -DKV_WERROR=ON \
  -DKV_DEBUG_COMMANDS=ON -DKV_PACKS_FROM="$packs" >/dev/null
ninja -C build/release -j "$jobs" korvane
end

# The application's scripted screens (korvane with a script against its
# in-process server, pictures compared with their goldens) run the release
# korvane, driven by the sanitizer build's test program. Headless, a run
# draws to its window only the frames it takes a picture of, and a scripted
# one keeps a player's pace (60 frames a second) but takes about a third of
# a core: four shards a core at once.
begin "scripted screens (release korvane)"
KV_KORVANE=$PWD/build/release/korvane ctest --test-dir "$build" -j $((jobs * 4)) --output-on-failure \
  --timeout 3600 -L korvane
end

# The game end to end, as a player sees it: the release client headless at
# 320x180 with autoplay against its in-process server on the accelerated
# clock, login to hub to search to battle to results to hub, for seeds 1 and
# 2, their battles played to their own end; each must complete with every
# reported checksum agreeing, no state asked for again and the pinned outcome
# (scripts/play_check.sh; its logs and screenshots stay in build/release).
# The sanitizer build plays seed 1 to the same outcome: a battle does not
# depend on the build.
pinned_outcomes="1=10801:1-0 2=12261:1-0"
begin "headless game flow (release, seeds 1 and 2; seed 1 in the sanitizer build)"
KV_PLAY_TICKS=0 KV_PLAY_EXPECT="$pinned_outcomes" KV_PLAY_DATA="$packs" scripts/play_check.sh build/release 1 2
KV_PLAY_TICKS=0 KV_PLAY_EXPECT="$pinned_outcomes" KV_PLAY_DATA="$packs" KV_PLAY_SECONDS=600 \
  scripts/play_check.sh "$build" 1 1
end

# One clang configuration serves two checks: the pinned digests must not
# depend on the compiler (the build above is gcc; scripts/fullcheck.sh adds
# -O0 and -O3), so every folder's digests run again from clang -O1, built from
# only the test files that hold them (those files themselves at -O0: they only
# drive the libraries, and compile several times faster); and the libFuzzer
# targets. Both instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer. Only those programs build.
begin "clang build (digests, fuzz targets)"
clang_build=build/clang
CC=clang CXX=clang++ cmake -S . -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DKV_TEST_FLAGS="-O0;-gline-tables-only" -DKV_UNITY_TEST_BATCH=16 -DKV_FUZZ=ON -DKV_DIGESTS=ON -DKV_TESTS=OFF \
  -DKV_BENCH=OFF -DKV_DEBUG_COMMANDS=ON \
  -DKV_PACKS_FROM="$packs" >/dev/null
mapfile -t clang_targets < <(ninja -C "$clang_build" -t targets all | sed -n 's/^\(\(digest\|fuzz\)_[A-Za-z0-9_]*\): .*/\1/p')
ninja -C "$clang_build" -j "$jobs" "${clang_targets[@]}"
end

begin "clang digests"
for program in "$clang_build"/digest_*; do
  [ -x "$program" ] || continue
  echo "$(basename "$program")"
  "$program" --gtest_filter='*Digest*' --gtest_brief=1
done
end

# Fuzz targets: a short bounded run each on the corpus kept in the repo, as
# many at once as there are cores.
if [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
  # Up to 20 s each, but the whole stage stays near two minutes however
  # many targets and however few cores (at least 3 s each).
  if [ -z "$fuzz_seconds" ]; then
    targets=$(ls fuzz/*.cpp | wc -l)
    fuzz_seconds=$((120 * jobs / targets))
    [ "$fuzz_seconds" -gt 20 ] && fuzz_seconds=20
    [ "$fuzz_seconds" -lt 3 ] && fuzz_seconds=3
  fi
  begin "fuzz runs, ${fuzz_seconds}s each"
  fuzz_one() {
    local target=$1 name corpus
    name=$(basename "$target")
    name=${name#fuzz_}
    corpus=$(mktemp -d)
    cp -r "fuzz/corpus/$name/." "$corpus/" 2>/dev/null || true
    if "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      "$corpus" >"$corpus.log" 2>&1; then
      echo "fuzzed $name for ${fuzz_seconds}s"
      rm -rf "$corpus" "$corpus.log"
    else
      echo "fuzz target $name failed:"
      tail -50 "$corpus.log"
      rm -rf "$corpus" "$corpus.log"
      return 1
    fi
  }
  export -f fuzz_one
  export fuzz_seconds
  find "$clang_build/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort |
    xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
  end
fi
echo "tests: ${total:-0} passed, 0 failed"
