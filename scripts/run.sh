#!/usr/bin/env bash
# Installs what is missing, builds and runs the game: a window where a display
# exists; otherwise the headless flow (login, hub, matchmaking, a battle the
# built-in AI plays for us, results, hub), printing each state entered and the
# screenshots' paths. Arguments go to korvane (--server HOST:PORT,
# --width/--height, --fullscreen, --script FILE, ...). KV_RUN_HEADLESS=1 asks
# for the headless flow even with a display.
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
# A scripted run steps frames as fast as they compute (no 60 Hz pacing), far
# faster than the server's real-time wait for an opponent: the script only
# bounds the run in game time (--expect-flow ends it once the flow is done).
script="build/release/headless-flow.txt"
echo "2000000000 quit" > "$script"
exec build/release/korvane --headless --autoplay --accelerated --width 320 --height 180 --script "$script" \
  --screenshot-dir "$shots" \
  --screenshot-at login:state:kv::StateLogin \
  --screenshot-at hub:state:kv::StateMain \
  --screenshot-at matchmaking:state:kv::StateGameMatchMake \
  --screenshot-at battle-600:tick:600 \
  --screenshot-at battle-3000:tick:3000 \
  --screenshot-at results:state:kv::StateGameResults \
  --expect-flow "$@"
