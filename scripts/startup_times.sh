#!/usr/bin/env bash
# Start-up as korvane reports it: "start-up to the first frame" and
# "start-up to the hub" of RUNS warm starts at 1280 x 720 (a returning
# player: the notice was accepted by a first start, which is not counted, so
# the hub follows the login straight away). Prints each run's two figures,
# then their min, median and max, and the machine's load before and after.
#
#   scripts/startup_times.sh [BUILD] [RUNS] [headless|window] [BASE_BUILD]
#
# Defaults: build/release, 10 runs, headless (SDL's offscreen driver);
# window opens a real window on an Xvfb display of its own. With BASE_BUILD
# that build is measured too, its runs interleaved with BUILD's, each on
# saves of its own.
set -euo pipefail

build=${1:-build/release}
runs=${2:-10}
mode=${3:-headless}
base=${4:-}
cd "$(dirname "$0")/.."
for b in "$build" $base; do
  if [ ! -x "$b/korvane" ] || [ ! -d "$b/packs" ]; then
    echo "startup_times: no korvane and packs/ in $b" >&2
    exit 2
  fi
done
case "$mode" in headless | window) ;; *) echo "startup_times: mode is headless or window" >&2; exit 2 ;; esac

work=$(mktemp -d /tmp/kv_startup_XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

display_args=(--headless)
if [ "$mode" = window ]; then
  command -v Xvfb >/dev/null || { echo "startup_times: Xvfb is not installed" >&2; exit 2; }
  for n in $(seq 71 130); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.05
      done
      break
    fi
  done
  [ -n "$xvfb_pid" ] || { echo "startup_times: no free X display number" >&2; exit 1; }
  display_args=(--windowed)
fi

# Each run ends a moment after the hub shows.
printf '0 wait mark state kv::StateMain\n100 quit\n' >"$work/hub.txt"
# start TAG BUILD ARGS...: one run on TAG's saves.
start() {
  local tag=$1 dir=$2
  shift 2
  XDG_DATA_HOME="$work/data-$tag" "$dir/korvane" --data "$dir/packs" "${display_args[@]}" --width 1280 \
    --height 720 --script "$work/hub.txt" "$@" >"$work/run.log" 2>&1 || {
    echo "startup_times: korvane exited $? (log follows)" >&2
    tail -20 "$work/run.log" >&2
    exit 1
  }
}

builds=("$build")
[ -n "$base" ] && builds+=("$base")
tag_of() { [ "$1" = "$build" ] && echo new || echo base; }
echo "load before: $(uptime)"
# The first start accepts the notice (autoplay answers it) and warms the
# file and shader caches.
for b in "${builds[@]}"; do
  start "$(tag_of "$b")" "$b" --autoplay
done
for k in $(seq 1 "$runs"); do
  for b in "${builds[@]}"; do
    tag=$(tag_of "$b")
    start "$tag" "$b"
    first=$(sed -n 's/^start-up to the first frame: \([0-9]*\) ms$/\1/p' "$work/run.log")
    hub=$(sed -n 's/^start-up to the hub: \([0-9]*\) ms$/\1/p' "$work/run.log")
    first_cpu=$(sed -n 's/^start-up CPU to the first frame: \([0-9]*\) ms.*/\1/p' "$work/run.log")
    hub_cpu=$(sed -n 's/^start-up CPU to the hub: \([0-9]*\) ms.*/\1/p' "$work/run.log")
    echo "run $k, $b: first frame $first ms${first_cpu:+ (CPU $first_cpu ms)}, hub $hub ms${hub_cpu:+ (CPU $hub_cpu ms)}"
    echo "$first" >>"$work/first-$tag"
    echo "$hub" >>"$work/hub-$tag"
    [ -n "$first_cpu" ] && echo "$first_cpu" >>"$work/first-cpu-$tag"
    [ -n "$hub_cpu" ] && echo "$hub_cpu" >>"$work/hub-cpu-$tag"
  done
done
echo "load after: $(uptime)"
summary() {
  sort -n "$1" | awk -v what="$2" '{ v[NR] = $1 }
    END {
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%s: min %d ms, median %d ms, max %d ms (%d runs)\n", what, v[1], m, v[NR], NR
    }'
}
for b in "${builds[@]}"; do
  tag=$(tag_of "$b")
  summary "$work/first-$tag" "$b: start-up to the first frame"
  summary "$work/hub-$tag" "$b: start-up to the hub"
  # The process's CPU time (every thread), where the build reports it.
  [ -f "$work/first-cpu-$tag" ] && summary "$work/first-cpu-$tag" "$b: CPU to the first frame"
  [ -f "$work/hub-cpu-$tag" ] && summary "$work/hub-cpu-$tag" "$b: CPU to the hub"
  true
done
