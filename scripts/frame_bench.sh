#!/usr/bin/env bash
# Whole frames in a 1280 x 720 window under Xvfb (Mesa's software renderer
# where there is no GPU): a 60-second battle (autoplay, seed 2, the local
# server's battle ended after 3600 ticks) and a minute on the hub (a second
# start on the same saves, so no notice, ended after 3700 frames). Prints
# each run's median and p99 whole frame (start to start: update, drawing,
# swap and the wait for the frame's turn), the frames' passes as korvane
# reports them at exit, and the machine's load before and after.
#
#   scripts/frame_bench.sh [BUILD] [BASE_BUILD] [ROUNDS]
#
# BUILD (default build/release) holds korvane and packs/. With BASE_BUILD
# the two are measured side by side, round by round interleaved, so both see
# the same load. KV_FRAME_ARGS adds options to BUILD's runs and
# KV_FRAME_BASE_ARGS to BASE_BUILD's (e.g. --measure-passes, or
# --multisampling on against off with the same build twice).
set -euo pipefail

build=${1:-build/release}
base=${2:-}
rounds=${3:-1}
cd "$(dirname "$0")/.."
for b in "$build" $base; do
  if [ ! -x "$b/korvane" ] || [ ! -d "$b/packs" ]; then
    echo "frame_bench: no korvane and packs/ in $b" >&2
    exit 2
  fi
done
command -v Xvfb >/dev/null || { echo "frame_bench: Xvfb is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/kv_frames_XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody holds.
display=
for n in $(seq 71 130); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=$n
    break
  fi
done
[ -n "$display" ] || { echo "frame_bench: no free X display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.05
done

echo "load before: $(uptime)"

# run NAME BUILD ARGS...: one korvane run in the window; its log in $work/NAME.log.
run() {
  local name=$1 dir=$2
  shift 2
  DISPLAY=":$display" XDG_DATA_HOME="$work/data-$name" "$dir/korvane" --data "$dir/packs" --windowed \
    --width 1280 --height 720 "$@" >"$work/$name.log" 2>&1 || {
    echo "frame_bench: $name exited $? (log follows)" >&2
    tail -20 "$work/$name.log" >&2
    return 1
  }
}

# report NAME KIND: the run's frame lines of that kind (battle, hub).
report() {
  local name=$1 kind=$2 line
  line=$(grep "^$kind frames whole" "$work/$name.log" || true)
  if [ -z "$line" ]; then
    echo "  $kind: no frames reported"
    return
  fi
  local frames median p99
  frames=$(sed -n "s/^$kind frames: \([0-9]*\),.*/\1/p" "$work/$name.log")
  median=$(sed -n 's/.*median \([0-9.]*\) ms, p99.*/\1/p' <<<"$line")
  p99=$(sed -n 's/.*p99 \([0-9.]*\) ms,.*/\1/p' <<<"$line")
  echo "  $kind: $frames frames, whole frame median $median ms, p99 $p99 ms"
  echo "$kind $median $p99" >>"$work/$name.summary"
  grep "^$kind frame passes" "$work/$name.log" | sed 's/^/    /'
}

builds=("$build")
[ -n "$base" ] && builds+=("$base")
for round in $(seq 1 "$rounds"); do
  for b in "${builds[@]}"; do
    tag=$([ "$b" = "$build" ] && echo new || echo base)
    # shellcheck disable=SC2086
    extra=$([ "$tag" = new ] && echo "${KV_FRAME_ARGS:-}" || echo "${KV_FRAME_BASE_ARGS:-}")
    name="$tag-$round"
    echo "round $round, $b ${extra:+($extra)}:"
    # shellcheck disable=SC2086
    run "$name" "$b" --autoplay --seed 2 --battle-ticks 3600 --expect-flow $extra
    report "$name" battle
    # The same saves: the notice was accepted, the hub comes straight.
    cp -r "$work/data-$name" "$work/data-$name-hub"
    # shellcheck disable=SC2086
    run "$name-hub" "$b" --frames 3700 $extra
    report "$name-hub" hub
    cat "$work/$name-hub.summary" >>"$work/$name.summary" 2>/dev/null || true
    cat "$work/$name.summary" >>"$work/$tag.all" 2>/dev/null || true
  done
done

echo "load after: $(uptime)"
# The medians of the rounds' figures, per build.
middle() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
for tag in new base; do
  [ -f "$work/$tag.all" ] || continue
  for kind in battle hub; do
    n=$(awk -v k="$kind" '$1 == k' "$work/$tag.all" | wc -l)
    [ "$n" -gt 0 ] || continue
    median=$(awk -v k="$kind" '$1 == k { print $2 }' "$work/$tag.all" | middle)
    p99=$(awk -v k="$kind" '$1 == k { print $3 }' "$work/$tag.all" | middle)
    echo "$tag $kind: whole frame median $median ms, p99 $p99 ms (middle of $n rounds)"
  done
done
