#!/usr/bin/env bash
# Installs what is missing, builds and runs the game: a window where a display
# exists; otherwise the headless flow (the notice, login, hub, matchmaking, a
# battle the built-in AI plays for us, results, hub), printing each state
# entered and, at the end, each screenshot's path with what it shows.
# Arguments go to korvane (--server HOST:PORT, --width/--height, --fullscreen,
# --script FILE, ...). KV_RUN_HEADLESS=1 asks for the headless flow even with
# a display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# KV_PACKS_FROM emptied: CI configures this folder to read the ASan build's packs.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=OFF -DKV_PACKS_FROM= >/dev/null
ninja -C build/release -j "$(nproc)" korvane kv_headless kv_packs
if [ -z "${KV_RUN_HEADLESS:-}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/release/korvane "$@"
fi
shots="build/release/screenshots"
mkdir -p "$shots"
# What each picture shows, in the order the flow reaches it.
names=(notice hub matchmaking battle-600 battle-3000 results)
declare -A shows=(
  [notice]="the notice a new player accepts first (autoplay clicks Accept a second later)"
  [hub]="the hub with its battle button"
  [matchmaking]="the search for an opponent: the deck's panel, a tip and the Back button that cancels it"
  [battle-600]="the battle 10 seconds in: towers, hand of cards, mana bar, timer"
  [battle-3000]="the battle 50 seconds in"
  [results]="the results: both sides' flags with crowns, each card's trophies and the OK button back to the hub"
)
for name in "${names[@]}"; do rm -f "$shots/$name.png"; done
# A scripted run steps frames as fast as they compute (no 60 Hz pacing), far
# faster than the server's real-time wait for an opponent: the script only
# bounds the run in game time (--expect-flow ends it once the flow is done).
# The pictures are 1280 x 720, as a window would show them (the tests keep
# smaller ones).
script="build/release/headless-flow.txt"
echo "2000000000 quit" > "$script"
set +e
build/release/korvane --headless --autoplay --accelerated --width 1280 --height 720 --script "$script" \
  --screenshot-dir "$shots" \
  --screenshot-at notice:frame:30 \
  --screenshot-at hub:state:kv::StateMain+30 \
  --screenshot-at matchmaking:state:kv::StateGameMatchMake+30 \
  --screenshot-at battle-600:tick:600 \
  --screenshot-at battle-3000:tick:3000 \
  --screenshot-at results:state:kv::StateGameResults+660 \
  --expect-flow "$@"
status=$?
set -e
echo "the pictures:"
for name in "${names[@]}"; do
  if [ -f "$shots/$name.png" ]; then echo "  $shots/$name.png: ${shows[$name]}"; fi
done
exit $status
