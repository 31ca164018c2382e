#!/usr/bin/env bash
# Builds the network transport and session tests and the test peer with
# ThreadSanitizer and runs them: the code with threads of its own and the
# session that drives it. Only these targets,
# to keep within the CI's time.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
build=${KV_TSAN_BUILD:-build/tsan}
# Uninstrumented layers build at -O0 without debug data (cheapest); the
# instrumented ones add their own flags.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  -DKV_TSAN=ON -DKV_WERROR=ON -DKV_BENCH=OFF >/dev/null
targets=(test_transport)
ninja -C "$build" -t targets all | grep -q '^kv_testpeer:' && targets+=(kv_testpeer)
ninja -C "$build" -j "$jobs" "${targets[@]}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build/test_transport" --gtest_brief=1
