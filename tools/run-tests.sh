#!/usr/bin/env bash
# Builds everything (plug-ins, tools, tests, benchmarks) and runs the whole test suite, the
# validator included: the bounded fuzz runs, the tests and the validator built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the DSP tests built by clang with
# ThreadSanitizer and the LV2 bundle by clang with AddressSanitizer, with SORROWMILL_TSAN=1 the
# thread-heavy suites built with ThreadSanitizer, and the release build's suite last. Stops at the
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
# ThreadSanitizer reports every race it sees and fails the test; the suppressions name only races
# inside JUCE's and the window system's host-side code.
export TSAN_OPTIONS="suppressions=$PWD/tests/validator/tsan-suppressions.txt"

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

# ThreadSanitizer with clang, on the DSP tests alone: their executable links the rotator, whose
# load-time choice of loop would crash before the sanitizer starts, and the build runs it to list
# its tests; it also starts clang's shared ThreadSanitizer runtime, as every clang executable of a
# ThreadSanitizer build does.
clang_threaded=build/clang-tsan
CC=clang CXX=clang++ cmake -S . -B "$clang_threaded" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSORROWMILL_TSAN=ON -DSORROWMILL_BENCHMARKS=OFF
ninja -C "$clang_threaded" -j "$jobs" dsp_tests
ctest --test-dir "$clang_threaded" --output-on-failure -j "$jobs" -L '^dsp_tests$'

# AddressSanitizer and UndefinedBehaviorSanitizer with clang, on the LV2 bundle alone: JUCE links
# the bundles with --no-undefined, so it links only with the sanitizer's shared runtime, and
# building it runs JUCE's manifest helper, which loads the bundle into a sanitized process and
# makes the plug-in.
clang_sanitized=build/clang-asan
CC=clang CXX=clang++ cmake -S . -B "$clang_sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSORROWMILL_SANITIZE=ON -DSORROWMILL_BENCHMARKS=OFF
ninja -C "$clang_sanitized" -j "$jobs" Sorrowmill_LV2

# On request (SORROWMILL_TSAN=1), the thread-heavy suites built with ThreadSanitizer, and nothing
# else: the validator's checks whose audio thread automates the plug-in while the message thread
# changes parameters and the editor repaints (through the built VST3 and LV2, and in-process), and
# the editor tests. Not part of the default run: instrumented, they take longer than a two-core CI
# machine can spare. The hundredfold editor openings check the heap, which the sanitizer run above
# already watches, and would take many minutes more here.
if [[ "${SORROWMILL_TSAN:-0}" == 1 ]]; then
  threaded=build/tsan
  threaded_suites=(validator_windows validator_inprocess editor_tests)
  cmake -S . -B "$threaded" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORROWMILL_TSAN=ON \
    -DSORROWMILL_BENCHMARKS=OFF
  ninja -C "$threaded" -j "$jobs" "${threaded_suites[@]}"
  ctest --test-dir "$threaded" --output-on-failure -j "$jobs" \
    -L "^($(IFS='|'; echo "${threaded_suites[*]}"))\$" -E 'HundredTimes'
fi

ctest --test-dir "$build" --output-on-failure -j "$jobs"
