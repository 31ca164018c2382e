#!/usr/bin/env bash
# The determinism run: kv_headless built with gcc and with clang, each at -O0
# and at -O2 (a build folder each), plays N seeded battles of the default AI
# against itself from seed 1, and every build's digest must equal the one
# pinned below. Exits 1 naming each build that differs.
#
#   scripts/determinism.sh [--battles N] [--jobs J] [--builds "gcc-O2 clang-O0 ..."]
#
# Defaults: 1000 battles, every core, all four builds. A count without a
# pinned digest still checks that the builds agree with each other.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# Digest over every tick's checksum of battles 1..N, by N. Changes only on
# purpose (a change of battle behaviour), saying why.
declare -A pinned=(
  [100]=d92d87c87e165d87
  [1000]=2063cd80f3327262
)

battles=1000
jobs=$(nproc)
builds="gcc-O0 gcc-O2 clang-O0 clang-O2"
usage() {
  echo "usage: $0 [--battles N] [--jobs J] [--builds \"gcc-O0 gcc-O2 clang-O0 clang-O2\"]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --battles) [ $# -ge 2 ] || usage; battles=$2; shift 2 ;;
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    --builds) [ $# -ge 2 ] || usage; builds=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ "$battles" =~ ^[1-9][0-9]*$ && "$jobs" =~ ^[1-9][0-9]*$ ]] || usage
for build in $builds; do
  [[ "$build" =~ ^(gcc|clang)-O[0-3s]$ ]] || { echo "unknown build $build (gcc-O2, clang-O0, ...)" >&2; exit 2; }
done

scripts/deps.sh
expected=${pinned[$battles]:-}
first=""
differs=()
for build in $builds; do
  compiler=${build%-*}
  level=${build#*-}
  if [ "$compiler" = clang ]; then cc=clang cxx=clang++; else cc=gcc cxx=g++; fi
  dir=build/determinism-$build
  echo "== $build: building"
  CC=$cc CXX=$cxx cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-$level" -DCMAKE_CXX_FLAGS_RELEASE="-$level" \
    -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
  ninja -C "$dir" -j "$jobs" kv_headless kv_packs >/dev/null
  echo "== $build: $battles battles on $jobs threads"
  start=$SECONDS
  if ! output=$("$dir/kv_headless" --battles "$battles" --seed 1 --jobs "$jobs"); then
    echo "$output" | tail -5
    differs+=("$build (the run failed)")
    continue
  fi
  line=$(grep '^battles: ' <<<"$output")
  echo "$line"
  digest=${line##*checksum digest }
  echo "   $((SECONDS - start)) s"
  if [ -n "$expected" ]; then
    [ "$digest" = "$expected" ] || differs+=("$build ($digest)")
  elif [ -z "$first" ]; then
    first=$digest
  elif [ "$digest" != "$first" ]; then
    differs+=("$build ($digest)")
  fi
done

if [ -z "$expected" ]; then
  echo "no pinned digest for $battles battles: the builds were compared with each other"
  expected=$first
fi
if [ ${#differs[@]} -gt 0 ]; then
  echo "digest differs from $expected: ${differs[*]}"
  exit 1
fi
echo "determinism: every build gives $expected over $battles battles"
