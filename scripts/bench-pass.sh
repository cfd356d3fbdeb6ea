#!/usr/bin/env bash
# Wall time of whole typical passes of the program beside their I/O floor:
# a process that only writes the same bytes, one write per record, to the
# same places (build/bin/pass_io_floor).  The two are run in pairs, one right
# after the other (build/bin/pass_pair_timer), so a load that comes and goes
# hits both alike; the ratio of each pair is taken and the median over the
# pairs reported.
#
# Usage: scripts/bench-pass.sh [BINARY] [PAIRS] [FLOOR]
#   BINARY  the program to run (default build/bin/niwelak)
#   PAIRS   how many pairs to time per pass (default 60)
#   FLOOR   the floor process (default build/bin/pass_io_floor)
set -euo pipefail

binary=${1:-build/bin/niwelak}
pairs=${2:-60}
built=$(dirname "$0")/../build/bin
floor=${3:-$built/pass_io_floor}
timer=$built/pass_pair_timer

for program in "$binary" "$floor" "$timer"; do
  if [[ ! -x $program ]]; then
    echo "bench-pass: no executable at '$program' (build first, or name it)" >&2
    exit 2
  fi
done
if ! [[ $pairs =~ ^[1-9][0-9]*$ ]]; then
  echo "bench-pass: the number of pairs must be a positive integer, not '$pairs'" >&2
  exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
floor=$(cd "$(dirname "$floor")" && pwd)/$(basename "$floor")
timer=$(cd "$(dirname "$timer")" && pwd)/$(basename "$timer")

work=$(mktemp -d "${TMPDIR:-/tmp}/niwelak-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export NIWELAK_MSG=/nonexistent

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# bench NAME ANSWERS...: one kind of pass, timed in pairs against its floor.
bench() {
  local name=$1
  shift
  local dir=$work/$name
  mkdir -p "$dir/run"
  printf '%s\r\n' "$@" >"$dir/answers"

  # One pass to check that the answers lead to a normal end; its output is
  # what the floor writes.
  cd "$dir/run"
  if ! "$binary" <"$dir/answers" >"$dir/console" 2>"$dir/stderr"; then
    echo "bench-pass: the $name pass did not end normally" >&2
    cat "$dir/stderr" >&2
    exit 1
  fi
  mv NIWZBIOR.WYN "$dir/results"

  "$timer" "$pairs" "$dir/answers" "$binary" "$floor" "$dir/console" "$dir/results" >"$dir/times"
  cd "$work"

  printf '%s\n' "$name pass: $(wc -c <"$dir/console") console bytes + $(wc -c <"$dir/results") results-file bytes"
  printf '  whole pass:  %8.3f ms (median of %d)\n' "$(awk '{ print $1 / 1000 }' "$dir/times" | median)" "$pairs"
  printf '  I/O floor:   %8.3f ms (median of %d)\n' "$(awk '{ print $2 / 1000 }' "$dir/times" | median)" "$pairs"
  printf '  ratio:       %8.2f (median of the pairs)\n' "$(awk '{ print $1 / $2 }' "$dir/times" | median)"
}

# The typical pass: statistical input, tyre filter with SLA = 0.1, default
# grid and band, class 6 of the first catalogue, WKO kept, then with both
# displays (the spectrum and the realization), and 1 to finish.
bench "typical" 0 1 1 0.1 1 0 0 1 6 0 1 1 1
# The same pass without the displays.
bench "quiet" 0 1 1 0.1 1 0 0 1 6 0 0 0 1
