#!/usr/bin/env bash
# The libFuzzer targets of fuzz/, built with clang in build/fuzz.
#
#   scripts/fuzz.sh check [SECONDS]       every target SECONDS (default 3) from its
#                                         corpus, then every saved reproducer of
#                                         fuzz/regressions/<target>/ (test.sh runs this)
#   scripts/fuzz.sh TARGET SECONDS [JOBS] one target longer, in JOBS parallel jobs
#                                         (default 1); the corpus grows in
#                                         build/fuzz/corpus/<target>, findings land in
#                                         build/fuzz/findings/<target>/
#   scripts/fuzz.sh list                  the targets
#
# A target named "x" is the program fuzz_x (fuzz/x/); its seeds are written
# by the program itself (NVR_FUZZ_WRITE_SEEDS), its dictionary (the DICT of
# nvr_add_fuzzer) lies beside it. Without clang's libFuzzer runtime the script says so in one
# line and succeeds. JOBS (environment) bounds the parallel runs of "check".
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=$ROOT/build/fuzz
BIN=$BUILD/fuzz/bin
JOBS=${JOBS:-$(nproc)}

have_fuzzer_runtime() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local dir
  dir=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$dir/t.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/t.cpp" -o "$dir/t" >/dev/null 2>&1
  local rc=$?
  rm -rf "$dir"
  return $rc
}

build() { # [targets...]
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE= \
    "-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS=-O1 -gline-tables-only" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNVR_FUZZ=ON -DNVR_BUILD_BENCH=OFF \
    >/dev/null || { echo "fuzz: configure of $BUILD failed"; return 1; }
  if [ $# -eq 0 ]; then
    cmake --build "$BUILD" -j"$JOBS" --target nvr_all_fuzzers || return 1
  else
    cmake --build "$BUILD" -j"$JOBS" --target "${@/#/fuzz_}" || return 1
  fi
}

targets() {
  for f in "$BIN"/fuzz_*; do
    [ -x "$f" ] && [ "${f%.dict}" = "$f" ] && basename "$f" | sed 's/^fuzz_//'
  done
}

# The sanitizers stop at the first finding, with stacks.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

seed() { # target: writes the seeds into the target's corpus
  local t=$1 corpus=$BUILD/corpus/$1
  mkdir -p "$corpus"
  NVR_FUZZ_WRITE_SEEDS=$corpus "$BIN/fuzz_$t" >/dev/null || return 1
}

dict_args() {
  if [ -f "$BIN/fuzz_$1.dict" ]; then echo "-dict=$BIN/fuzz_$1.dict"; fi
}

check_one() { # target seconds: a short run from the corpus, then the reproducers
  local t=$1 seconds=$2 log=$BUILD/logs/$1.log
  local findings=$BUILD/findings/$t
  mkdir -p "$BUILD/logs" "$findings"
  if ! seed "$t" >"$log" 2>&1; then
    echo "fuzz: $t FAILED writing its seeds (see $log)"
    return 1
  fi
  # shellcheck disable=SC2046
  if ! "$BIN/fuzz_$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$findings/" $(dict_args "$t") "$BUILD/corpus/$t" >>"$log" 2>&1; then
    echo "fuzz: $t FAILED (see $log; the input is in $findings/)"
    grep -aE "==fuzz==|ERROR|runtime error|SUMMARY" "$log" | head -5 | sed 's/^/  /'
    return 1
  fi
  local runs
  runs=$(grep -a "stat::number_of_executed_units" "$log" | tail -1 | awk '{print $2}')
  local regressions=("$ROOT/fuzz/regressions/$t"/*)
  local replayed=0
  if [ -e "${regressions[0]}" ]; then
    if ! "$BIN/fuzz_$t" -timeout=25 "${regressions[@]}" >>"$log" 2>&1; then
      echo "fuzz: $t FAILED replaying fuzz/regressions/$t (see $log)"
      grep -aE "==fuzz==|ERROR|runtime error|SUMMARY|Running:" "$log" | tail -5 | sed 's/^/  /'
      return 1
    fi
    replayed=${#regressions[@]}
  fi
  echo "fuzz: $t ok (${runs:-?} runs in ${seconds}s, $replayed reproducers replayed)"
}

case "${1:-}" in
  check)
    seconds=${2:-3}
    if ! have_fuzzer_runtime; then
      echo "fuzz: skipped, clang's libFuzzer runtime is missing (Debian: clang libclang-rt-14-dev)"
      exit 0
    fi
    mkdir -p "$BUILD/logs"
    if ! build >"$BUILD/logs/build.log" 2>&1; then
      tail -30 "$BUILD/logs/build.log"
      echo "fuzz: the build of the targets failed (see $BUILD/logs/build.log)"
      exit 1
    fi
    status=0
    pids=()
    for t in $(targets); do
      check_one "$t" "$seconds" &
      pids+=($!)
      if [ ${#pids[@]} -ge "$JOBS" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
      fi
    done
    for p in "${pids[@]}"; do wait "$p" || status=1; done
    exit $status
    ;;
  list)
    have_fuzzer_runtime || { echo "fuzz: clang's libFuzzer runtime is missing"; exit 1; }
    build >/dev/null || exit 1
    targets
    ;;
  "" | -h | --help)
    sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
    ;;
  *)
    t=$1
    seconds=${2:?usage: scripts/fuzz.sh TARGET SECONDS [JOBS]}
    jobs=${3:-1}
    have_fuzzer_runtime || { echo "fuzz: clang's libFuzzer runtime is missing"; exit 1; }
    [ -d "$ROOT/fuzz/$t" ] || { echo "fuzz: no target $t (fuzz/$t/)"; exit 1; }
    build "$t" >/dev/null || exit 1
    seed "$t" || exit 1
    findings=$BUILD/findings/$t
    mkdir -p "$findings" "$BUILD/logs/$t"
    # With several jobs libFuzzer writes one log per job (fuzz-N.log) in the
    # working folder; they are kept in build/fuzz/logs/<target>/.
    cd "$BUILD/logs/$t" || exit 1
    parallel=()
    if [ "$jobs" -gt 1 ]; then parallel=(-jobs="$jobs" -workers="$jobs"); fi
    # shellcheck disable=SC2046
    "$BIN/fuzz_$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      "${parallel[@]}" -artifact_prefix="$findings/" $(dict_args "$t") "$BUILD/corpus/$t"
    rc=$?
    echo "fuzz: $t finished with status $rc; corpus $BUILD/corpus/$t, findings $findings/"
    exit $rc
    ;;
esac
