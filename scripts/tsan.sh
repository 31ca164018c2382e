#!/usr/bin/env bash
# Builds with ThreadSanitizer and runs the code with threads of its own: the
# network transport and session tests with the test peer, and the series of
# battles played on several threads (beside a thread that unloads the
# catalogue's models as the client does after its battle). Only these
# targets, to keep within the CI's time. scripts/tsan.supp lists the reports
# of uninstrumented libraries left out; a korvane run under ThreadSanitizer
# (the client beside its in-process server) takes it too.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
build=${KV_TSAN_BUILD:-build/tsan}
# Uninstrumented layers build at -O0 without debug data (cheapest); the
# instrumented ones add their own flags.
# KV_PACKS_FROM (a built packs folder, scripts/test.sh gives the ASan
# build's): the packs are read from there instead of built here.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  -DKV_TSAN=ON -DKV_WERROR=ON -DKV_BENCH=OFF -DKV_PACKS_FROM="${KV_PACKS_FROM:-}" >/dev/null
targets=(test_transport test_series)
ninja -C "$build" -t targets all | grep -q '^kv_testpeer:' && targets+=(kv_testpeer)
ninja -C "$build" -j "$jobs" "${targets[@]}"
options="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
TSAN_OPTIONS="$options" "$build/test_transport" --gtest_brief=1
TSAN_OPTIONS="$options" "$build/test_series" --gtest_filter='*SeriesOnThreads*' --gtest_brief=1
