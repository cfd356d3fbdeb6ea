#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for
# a bounded time, starting from the committed corpus.  Fails on any finding
# (a crash, a violated property, a leak, a timeout).
#
#   scripts/fuzz-smoke.sh            a few seconds per target (CI)
#   FUZZ_SECONDS=300 FUZZ_JOBS=8 scripts/fuzz-smoke.sh    a longer local run
#   FUZZ_TARGETS="road_input_fuzz" scripts/fuzz-smoke.sh   some targets only
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-10}"
jobs="${FUZZ_JOBS:-1}"
build="${FUZZ_BUILD:-build-fuzz}"

cxx="${FUZZ_CXX:-}"
if [ -z "$cxx" ]; then
  for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null 2>&1; then cxx="$candidate"; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "fuzz-smoke: no clang++ found (install clang and libclang-rt-dev)" >&2
  exit 1
fi

# The compiler is fixed when the build directory is first configured.
compiler=()
[ -f "$build/CMakeCache.txt" ] || compiler=(-DCMAKE_CXX_COMPILER="$cxx")
cmake -S . -B "$build" "${compiler[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIWELAK_FUZZ=ON \
  -DNIWELAK_TESTS=OFF -DNIWELAK_BENCHMARKS=OFF -DNIWELAK_TOOL=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets
bin="$(cd "$build/bin" && pwd)"  # FUZZ_BUILD may be relative or absolute

# Each target with the options its inputs need: a results file of one pass
# is about 120 kB and one of two passes twice that, and neither reading such
# a text nor parsing a command line may ask for 64 MB at once.  The other
# road files find their way with a few kB and the words of their formats.
# The output target meets a limit on file sizes on purpose: EFBIG is its
# failure to report, not the fuzzer's finding.
declare -A options=(
  [field_render_fuzz]=""
  [list_reader_fuzz]=""
  [format_control_fuzz]=""
  [results_reader_fuzz]="-max_len=262144 -malloc_limit_mb=64"
  [generate_options_fuzz]="-max_len=4096 -malloc_limit_mb=64"
  [road_input_fuzz]="-max_len=16384 -malloc_limit_mb=64 -dict=$PWD/fuzz/road_input_fuzz.dict"
  [output_failure_fuzz]="-max_len=512 -malloc_limit_mb=256 -handle_xfsz=0"
  [analysis_fuzz]="-max_len=8192 -malloc_limit_mb=256"
  [road_description_fuzz]="-max_len=8192 -malloc_limit_mb=64 -dict=$PWD/fuzz/road_description_fuzz.dict"
)
# Seconds one input may take before it counts as a hang (libFuzzer's
# -timeout): generate's options must be judged at once, whatever the
# numbers, so its limit is short.
declare -A timeouts=(
  [generate_options_fuzz]=3
)
targets="${FUZZ_TARGETS:-field_render_fuzz list_reader_fuzz format_control_fuzz results_reader_fuzz generate_options_fuzz road_input_fuzz output_failure_fuzz analysis_fuzz road_description_fuzz}"

status=0
for target in $targets; do
  # New inputs go to a scratch directory; the committed corpus is only read.
  scratch="$(mktemp -d)"
  log="$scratch/log"
  echo "== $target: ${seconds}s x ${jobs}"
  # shellcheck disable=SC2086  # the options are separate words
  if (cd "$scratch" && "$bin/$target" -max_total_time="$seconds" -timeout="${timeouts[$target]:-10}" -rss_limit_mb=2048 \
        ${options[$target]} -jobs="$jobs" -workers="$jobs" -print_final_stats=1 \
        "$scratch" "$OLDPWD/fuzz/corpus/$target") >"$log" 2>&1; then
    # With jobs, the main log repeats each job's log as the job ends: the
    # jobs' logs alone are counted then.
    logs=("$scratch"/fuzz-*.log)
    [ -e "${logs[0]}" ] || logs=("$log")
    cat "${logs[@]}" | grep -E '^stat::number_of_executed_units' | \
      awk -v t="$target" '{n += $2} END {print t ": " n " executions"}'
  else
    echo "$target: FINDING" >&2
    cat "$scratch"/fuzz-*.log "$log" 2>/dev/null | grep -E -A30 'property violated|ERROR: ' | head -60 >&2 || true
    ls "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-* 2>/dev/null >&2 || true
    status=1
    continue
  fi
  rm -rf "$scratch"
done
exit "$status"
