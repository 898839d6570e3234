#!/usr/bin/env bash
# Builds everything (plug-ins, tools, tests, benchmarks) and runs the whole test suite, the
# validator included, three ways: the bounded fuzz runs, the tests and the validator built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the release build's suite last. Stops at the
# first stage that fails, with a non-zero exit; the output ends with that ctest run's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

# Paths inside the checkout reach the compiler cache relative to it, so clones in other folders
# share cached objects.
export CCACHE_BASEDIR="$PWD"

jobs=$(nproc)

# Sanitizer settings for every sanitized executable below: UBSan does not recover, and
# LeakSanitizer stays on, with suppressions only for the leaks of JUCE's LV2 test host. Test
# discovery runs the executables while building, so they are set before the builds.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/validator/lsan-suppressions.txt"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The release build.
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
ninja -C "$build" -j "$jobs"

# The sanitizer build of the tests and the validator (the plug-in bundles that the validator
# loads are sanitized too).
sanitized=build/asan
cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORROWMILL_SANITIZE=ON \
  -DSORROWMILL_BENCHMARKS=OFF
ninja -C "$sanitized" -j "$jobs"

# The fuzz targets, built with clang and the same sanitizers, each run for a bounded time from its
# seed corpus as a ctest test of build/fuzz.
bash tools/fuzz.sh

ctest --test-dir "$sanitized" --output-on-failure -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
