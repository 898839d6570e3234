#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on
# every library they link) in build/fuzz, then runs each for a bounded time from its seed corpus
# as a ctest test. SORROWMILL_FUZZ_SECONDS sets the length of each run (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths inside the checkout reach the compiler cache relative to it, so clones in other folders
# share cached objects.
export CCACHE_BASEDIR="$PWD"

build=build/fuzz
jobs=$(nproc)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORROWMILL_FUZZ=ON \
  -DSORROWMILL_FUZZ_SECONDS="${SORROWMILL_FUZZ_SECONDS:-60}"
ninja -C "$build" -j "$jobs" sorrowmill_fuzz
ctest --test-dir "$build" --output-on-failure -j "$jobs"
