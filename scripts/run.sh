#!/usr/bin/env bash
# Installs what is missing, builds the client and runs its headless main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C build/release -j "$(nproc)"
build/release/kv_headless "$@"
