#!/usr/bin/env bash
# Installs dependencies, builds everything and runs every test:
#  - build/opt : optimised, no sanitizers: tests labelled "optimized" and the benchmarks (built only)
#  - build/tsan: ThreadSanitizer: tests labelled "threads"
#  - build/asan: AddressSanitizer + UndefinedBehaviorSanitizer: every test
#  - build/fuzz: clang, libFuzzer targets of fuzz/ run briefly (scripts/fuzz.sh check)
set -uo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh || exit 1

JOBS=${JOBS:-$(nproc)}
export JOBS
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
status=0

configure() { # dir, extra args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null || { echo "configure of $dir failed"; exit 1; }
}

configure build/opt -DCMAKE_BUILD_TYPE=Release -DNVR_SANITIZE=none -DNVR_TEST_LABEL=optimized -DNVR_BUILD_BENCH=ON
cmake --build build/opt -j"$JOBS" --target nvr_all_tests nvr_all_bench nvr-client nvr-xshot dvr-emulator || exit 1
# The sanitizer trees keep line tables only (-g1): their reports name every
# function and line, in a fifth of the disc space of full debug information.
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DNVR_SANITIZE=thread -DNVR_TEST_LABEL=threads -DNVR_BUILD_BENCH=OFF
cmake --build build/tsan -j"$JOBS" --target nvr_all_tests || exit 1
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DNVR_SANITIZE=address -DNVR_BUILD_BENCH=OFF
cmake --build build/asan -j"$JOBS" || exit 1

echo "== optimised build: tests labelled optimized"
ctest --test-dir build/opt -L optimized --output-on-failure --progress -j"$JOBS" --no-tests=ignore || status=1
echo "== ThreadSanitizer build: tests labelled threads"
# ThreadSanitizer needs a fixed memory layout: kernels with wide address
# randomisation make its programs stop at start-up, so they run without it.
NORAND=()
if setarch "$(uname -m)" -R true 2>/dev/null; then NORAND=(setarch "$(uname -m)" -R); fi
"${NORAND[@]}" ctest --test-dir build/tsan -L threads --output-on-failure --progress -j"$JOBS" --no-tests=ignore || status=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build: every test"
ctest --test-dir build/asan --output-on-failure --progress -j"$JOBS" || status=1
# The whole client under a private Xvfb server: start, log in to the
# emulator by XTEST key presses, the main window shows, its close key ends
# it and "Setting.ini" is saved (screenshots in build/opt/screens). Once on a
# bare server, once on a desktop with a window manager (openbox).
echo "== end to end: the client under Xvfb"
NVR_RUN_ONCE=1 timeout 300 scripts/run-client.sh build/opt --multich || status=1
echo "== end to end: the client under Xvfb with a window manager (openbox)"
if command -v openbox >/dev/null 2>&1; then
  NVR_WM=openbox NVR_RUN_ONCE=1 timeout 300 scripts/run-client.sh build/opt --multich || status=1
  # The 830T's sensor toolbar, owned by the main window, above it.
  NVR_WM=openbox NVR_RUN_ONCE=1 timeout 120 scripts/run-client.sh build/opt --model 830T || status=1
else
  echo "openbox is not installed: the run under a window manager is skipped"
fi
# The fuzz targets (clang, build/fuzz): a few seconds each from their seed
# corpora, then every saved reproducer; skipped without clang's fuzzer runtime.
echo "== fuzz targets: short runs and the saved reproducers"
scripts/fuzz.sh check 3 || status=1
exit $status
