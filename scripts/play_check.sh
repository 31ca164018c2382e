#!/usr/bin/env bash
# The whole game flow headless with autoplay against the in-process server,
# once per seed: login, hub, search, a battle the built-in AI plays for us,
# results, hub. A seed passes when the flow completed (exit 0), the server
# compared the client's checksums without a difference and the client never
# asked for the battle's state again (it asks when its own battle left the
# server's, which a report between two checksums would not show).
#   scripts/play_check.sh [BUILD_DIR] [FIRST_SEED] [LAST_SEED]
# Defaults: build/release, seeds 1..20. KV_PLAY_TICKS (default 3600) ends
# each battle at that tick (0: by its own rules); KV_PLAY_SECONDS (default
# 280) bounds each run; KV_PLAY_DATA (default BUILD_DIR/packs) is the packs
# folder. KV_PLAY_EXPECT pins outcomes, "SEED=TICK:OWN-OTHER ..." (for
# example "1=10801:1-0"): a seed listed there passes only when its battle
# ended at that tick with those crowns, in every build.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
first=${2:-1}
last=${3:-20}
ticks=${KV_PLAY_TICKS:-3600}
limit=${KV_PLAY_SECONDS:-280}
data=${KV_PLAY_DATA:-$build/packs}
expect=" ${KV_PLAY_EXPECT:-} "
out="$build/play-check"
failed=0
for seed in $(seq "$first" "$last"); do
  dir="$out/seed-$seed"
  rm -rf "$dir"
  mkdir -p "$dir/shots" "$dir/data"
  echo "2000000000 quit" > "$dir/bound.txt"
  XDG_DATA_HOME="$PWD/$dir/data" timeout "$limit" "$build/korvane" --headless --autoplay --accelerated \
    --width 320 --height 180 --seed "$seed" --battle-ticks "$ticks" --script "$dir/bound.txt" \
    --data "$data" --screenshot-dir "$dir/shots" \
    --screenshot-at hub:state:kv::StateMain \
    --screenshot-at matchmaking:state:kv::StateGameMatchMake \
    --screenshot-at battle-600:tick:600 \
    --screenshot-at battle-3000:tick:3000 \
    --screenshot-at results:state:kv::StateGameResults \
    --expect-flow > "$dir/run.log" 2>&1
  status=$?
  ended=$(grep -m1 'server: battle [0-9]* ended' "$dir/run.log" || true)
  pinned=ok
  if [[ "$expect" == *" $seed="* ]]; then
    want=${expect#* $seed=}
    want=${want%% *}
    [[ "$ended" == *"ended at tick ${want%%:*}: ${want#*:},"* ]] || pinned="not the pinned $want"
  fi
  if [ "$status" -eq 0 ] && [[ "$ended" == *", 0 differed, 0 states sent again"* ]] && [ "$pinned" = ok ]; then
    echo "seed $seed: ok (${ended#server: })"
  else
    echo "seed $seed: FAILED (exit $status; ${ended:-no battle end}; outcome $pinned); log in $dir/run.log"
    grep -E '^(state|flow|battle|server: battle)' "$dir/run.log" | tail -12
    failed=1
  fi
done
exit "$failed"
