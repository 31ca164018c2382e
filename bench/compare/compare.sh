#!/usr/bin/env bash
# Runs the comparison scenes on our world and on Debian's float Box2D,
# interleaved (ours, float, float, ours, ...) so that the machine's load
# falls on both alike, and prints per scene the median time per step of
# each, their ratio, the mean contact count and each engine's behaviour
# figure (top box height, mean height, column drift, energy), then the
# body-steps that reached our per-step motion limit or left the 16.16 range
# (0 and 0 unless the scene outgrew what our world follows) and each
# engine's peak memory.
#
#   bench/compare/compare.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR defaults to build/release; build it with
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   ninja -C build/release bench_compare_ours bench_compare_box2d
# COMPARE_CORE=N pins every run to core N (taskset), so that both engines
# meet the same core and cache.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
rounds=${2:-5}
ours="$build/bench/compare/bench_compare_ours"
float="$build/bench/compare/bench_compare_box2d"
for p in "$ours" "$float"; do
  [ -x "$p" ] || { echo "missing $p (see the comment at the top of $0)" >&2; exit 1; }
done

pin=()
if [ -n "${COMPARE_CORE:-}" ]; then pin=(taskset -c "$COMPARE_CORE"); fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for ((r = 0; r < rounds; r++)); do
  for scene in $("$ours" --list); do
    if ((r % 2 == 0)); then order="ours float"; else order="float ours"; fi
    for who in $order; do
      if [ "$who" = ours ]; then prog=$ours; else prog=$float; fi
      printf '%s\t%s\n' "$who" "$("${pin[@]}" "$prog" --scene "$scene")" >>"$log"
    done
  done
done

# Columns of the log: engine, scene, us/step, contacts, figure name, figure,
# at motion limit, past range, peak MiB.
sort -k2,2 -k1,1 -k3,3g "$log" | awk -F'\t' -v rounds="$rounds" -v names="$("$ours" --list | tr '\n' ' ')" '
  BEGIN { scenes = split(names, order, " ") }
  { key = $2 SUBSEP $1; n[key]++; t[key, n[key]] = $3; c[key] = $4; fn[$2] = $5; f[key] = $6
    lim[key] = $7; rng[key] = $8; if ($9 > mem[key]) mem[key] = $9 }
  function median(key,   m) { m = n[key]; return (m % 2) ? t[key, (m + 1) / 2] : (t[key, m / 2] + t[key, m / 2 + 1]) / 2 }
  END {
    printf "%-16s %10s %10s %7s %9s %9s  %-8s %10s %10s %11s %11s %8s %8s\n", "scene", "ours_us", "float_us",
           "ratio", "contacts", "(float)", "figure", "ours", "float", "limit/range", "(float)", "ours_MiB", "(float)"
    for (i = 1; i <= scenes; i++) {
      s = order[i]; o = median(s SUBSEP "ours"); fl = median(s SUBSEP "float")
      printf "%-16s %10.1f %10.1f %7.2f %9.1f %9.1f  %-8s %10.3f %10.3f %11s %11s %8.1f %8.1f\n", s, o, fl,
             (fl > 0 ? o / fl : 0), c[s SUBSEP "ours"], c[s SUBSEP "float"], fn[s], f[s SUBSEP "ours"],
             f[s SUBSEP "float"], lim[s SUBSEP "ours"] "/" rng[s SUBSEP "ours"],
             lim[s SUBSEP "float"] "/" rng[s SUBSEP "float"], mem[s SUBSEP "ours"], mem[s SUBSEP "float"]
    }
    printf "(median of %d interleaved runs per engine; ratio = ours / float, below 1 is faster)\n", rounds
  }'
