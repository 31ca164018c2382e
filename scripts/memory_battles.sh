#!/usr/bin/env bash
# Client and server memory over a run of battles: kv_testpeer (the game's
# server, alone, real-time pacing) and korvane on it (headless, autoplay,
# battle after battle). At each battle's result the resident memory of both
# is taken from /proc; at the end the growth between the first battle and
# the last is printed for each, and the run fails when either grew by more
# than the limit.
#
#   scripts/memory_battles.sh [BUILD] [BATTLES] [TICKS] [LIMIT_PERCENT]
#
# Defaults: build/release, 10 battles of 600 ticks, 5 %. A battle against
# the built-in AI takes its 420-tick pre-match and TICKS more at 60 Hz, so
# ten take about two minutes. With KV_MEMORY_IN_PROCESS=1 korvane runs alone
# with its in-process server on the accelerated clock: one process, both
# columns show it.
set -euo pipefail

build=${1:-build/release}
battles=${2:-10}
ticks=${3:-600}
limit=${4:-5}
cd "$(dirname "$0")/.."
ninja -C "$build" korvane kv_testpeer kv_packs >/dev/null

work=$(mktemp -d /tmp/kv_memory_XXXXXX)
server_pid=
client_pid=
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null && wait "$client_pid" 2>/dev/null
  [ -n "$server_pid" ] && [ "$server_pid" != "$client_pid" ] && kill "$server_pid" 2>/dev/null &&
    wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

in_process=${KV_MEMORY_IN_PROCESS:-0}
echo "2000000000 quit" >"$work/bound.txt"
if [ "$in_process" = 1 ]; then
  XDG_DATA_HOME="$work/client" "$build/korvane" --headless --data "$build/packs" --width 320 --height 180 \
    --autoplay --accelerated --battle-ticks "$ticks" --opponent-wait 0 --script "$work/bound.txt" \
    >"$work/client.log" 2>&1 &
  client_pid=$!
  server_pid=$client_pid
  ln -s client.log "$work/server.log"
else
  "$build/tools/kv_testpeer" --game "$build/packs" --accounts "$work/accounts" --battle-ticks "$ticks" \
    >"$work/server.log" 2>&1 &
  server_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "memory_battles: the server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
  fi

  # The script only bounds the run in game time; frames step as fast as they
  # compute, the battles follow the server's heartbeats.
  XDG_DATA_HOME="$work/client" "$build/korvane" --headless --data "$build/packs" --width 320 --height 180 \
    --autoplay --script "$work/bound.txt" --server "127.0.0.1:$port" >"$work/client.log" 2>&1 &
  client_pid=$!
fi

echo "battle  client RSS (KiB)  server RSS (KiB)"
seen=0
first_client=0
first_server=0
first_seen=1
deadline=$((SECONDS + battles * 60 + 60))
while [ "$seen" -lt "$battles" ]; do
  if ! kill -0 "$client_pid" 2>/dev/null || [ "$SECONDS" -gt "$deadline" ]; then
    echo "memory_battles: korvane stopped or stalled after $seen battles:" >&2
    tail -20 "$work/client.log" >&2
    exit 1
  fi
  count=$(grep -c '^battle: ' "$work/client.log" || true)
  if [ "$count" -gt "$seen" ]; then
    seen=$count
    client=$(rss_kib "$client_pid")
    server=$(rss_kib "$server_pid")
    printf '%6d  %16d  %16d\n' "$seen" "$client" "$server"
    # The first sample is the baseline (an accelerated run may have played
    # more than one battle by the first look).
    if [ "$first_client" -eq 0 ]; then
      first_client=$client
      first_server=$server
      first_seen=$seen
    fi
  fi
  sleep 0.05
done

differed=$(grep -c 'differs' "$work/server.log" || true)
awk -v c1="$first_client" -v c="$client" -v s1="$first_server" -v s="$server" -v limit="$limit" \
  -v n="$battles" -v f="$first_seen" -v differed="$differed" 'BEGIN {
  cg = 100 * (c - c1) / c1; sg = 100 * (s - s1) / s1
  printf "growth from battle %d to %d: client %+.1f %%, server %+.1f %% (limit %s %%); checksum differences: %d\n",
    f, n, cg, sg, limit, differed
  exit (cg > limit || sg > limit) ? 1 : 0
}'
