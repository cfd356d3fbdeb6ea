#!/usr/bin/env bash
# Wall time of one whole typical pass of the program, next to the time it
# takes merely to copy the bytes that pass produces (its console output and
# its results file).  The difference is what the program itself costs over
# the unavoidable process start and file output.
#
# Usage: scripts/bench-pass.sh [BINARY] [PASSES]
#   BINARY  the program to run (default build/bin/niwelak)
#   PASSES  how many passes to time (default 20)
set -euo pipefail

binary=${1:-build/bin/niwelak}
passes=${2:-20}

if [[ ! -x $binary ]]; then
  echo "bench-pass: no executable program at '$binary' (build first, or name it)" >&2
  exit 2
fi
if ! [[ $passes =~ ^[1-9][0-9]*$ ]]; then
  echo "bench-pass: the number of passes must be a positive integer, not '$passes'" >&2
  exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

work=$(mktemp -d "${TMPDIR:-/tmp}/niwelak-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The typical pass: statistical input, tyre filter with SLA = 0.1, default
# grid and band, class 6 of the first catalogue, WKO kept, no displays, and
# 1 to finish.  Keyboard lines end in CR LF.
printf '%s\r\n' 0 1 1 0.1 1 0 0 1 6 0 0 0 1 >"$work/answers"

# Microseconds since the epoch, without starting a process.
now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo "$t"
}

run_dir=$work/run
mkdir "$run_dir"
export NIWELAK_MSG=/nonexistent

# One pass to check that the scripted answers still lead to a normal end;
# its output is also what the copy baseline copies.
(cd "$run_dir" && "$binary" <"$work/answers" >"$work/stdout" 2>"$work/stderr") || {
  echo "bench-pass: the typical pass did not end normally (exit $?)" >&2
  cat "$work/stderr" >&2
  exit 1
}
mv "$run_dir/NIWZBIOR.WYN" "$work/results"

start=$(now_us)
for ((i = 0; i < passes; i++)); do
  # The results file must not exist when the program starts.
  (cd "$run_dir" && "$binary" <"$work/answers" >"$run_dir/stdout" 2>"$run_dir/stderr")
  rm -f "$run_dir/NIWZBIOR.WYN"
done
program_us=$(($(now_us) - start))

start=$(now_us)
for ((i = 0; i < passes; i++)); do
  cat "$work/stdout" >"$run_dir/stdout"
  cat "$work/results" >"$run_dir/NIWZBIOR.WYN"
  rm -f "$run_dir/NIWZBIOR.WYN"
done
copy_us=$(($(now_us) - start))

out_bytes=$(wc -c <"$work/stdout")
file_bytes=$(wc -c <"$work/results")
awk -v n="$passes" -v p="$program_us" -v c="$copy_us" -v o="$out_bytes" -v f="$file_bytes" 'BEGIN {
  printf "passes:              %d\n", n
  printf "bytes per pass:      %d console + %d results file\n", o, f
  printf "whole pass:          %.3f ms mean wall time\n", p / n / 1000
  printf "copying its output:  %.3f ms mean wall time\n", c / n / 1000
  printf "ratio:               %.1f\n", (c > 0 ? p / c : 0)
}'
