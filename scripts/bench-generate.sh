#!/usr/bin/env bash
# Whole `niwelak-tool generate` processes writing a file, side by side with
# the floor: a process that copies the same bytes into a new file on the
# same disk with one large write.  Runs alternate in pairs (generate, then
# copy), so that both meet the same load of a shared machine; the table
# gives the medians of the pairs and the median of their ratios, and the
# peak memory of generate beside the size of its heights in double.
#
# Usage: scripts/bench-generate.sh [-t TOOL] [-d DIR] [-r PAIRS] [-j JOBS] [-s] [CASE ...]
#   TOOL   the tool to run (default build/bin/niwelak-tool)
#   DIR    where the files are written (default: $TMPDIR or /tmp); each
#          file is deleted after its run, so DIR needs room for two
#   PAIRS  pairs of runs per case (default 5)
#   JOBS   --jobs of generate (default 0: one per core)
#   -s     instead: the time per point of whole runs to npy, 2^16 to 2^26
#          points x 2 tracks (PAIRS runs each, the median), beside log2 N
#   CASE   POINTSxTRACKS:FORMAT, FORMAT one of csv, crg, crg-double,
#          crg-binary, crg-binary-double, npy, wyn (default: 2^20 and 2^24
#          points by 2 and 8 tracks in csv, crg and wyn, npy and binary
#          crg; POINTS may be written 2^K)
#
# Example: scripts/bench-generate.sh -r 7 2^20x2:csv 2^24x2:csv
set -euo pipefail

tool=build/bin/niwelak-tool
dir=${TMPDIR:-/tmp}
pairs=5
jobs=0
scaling=0
while getopts "t:d:r:j:sh" option; do
  case $option in
    t) tool=$OPTARG ;;
    d) dir=$OPTARG ;;
    r) pairs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    s) scaling=1 ;;
    *) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

if [[ ! -x $tool ]]; then
  echo "bench-generate: no executable tool at '$tool' (build first, or name it with -t)" >&2
  exit 2
fi
if ! [[ $pairs =~ ^[1-9][0-9]*$ ]]; then
  echo "bench-generate: the number of pairs must be a positive integer, not '$pairs'" >&2
  exit 2
fi
if [[ ! -d $dir || ! -w $dir ]]; then
  echo "bench-generate: '$dir' is not a directory we may write to" >&2
  exit 2
fi
if ! command -v python3 >/dev/null || ! command -v cc >/dev/null; then
  echo "bench-generate: needs python3 and a C compiler (cc)" >&2
  exit 2
fi

work=$(mktemp -d "$dir/niwelak-bench-generate.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The floor: read the file into memory, then one write (the kernel takes at
# most 2 GiB per call, so larger files take a few).
cat >"$work/copy.c" <<'EOF'
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return 1;
  char* bytes = malloc(st.st_size > 0 ? (size_t)st.st_size : 1);
  size_t got = 0;
  while (got < (size_t)st.st_size) {
    ssize_t r = read(in, bytes + got, (size_t)st.st_size - got);
    if (r <= 0) return 1;
    got += (size_t)r;
  }
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return 1;
  for (size_t put = 0; put < got;) {
    ssize_t w = write(out, bytes + put, got - put);
    if (w <= 0) return 1;
    put += (size_t)w;
  }
  return close(out) != 0;
}
EOF
cc -O2 -o "$work/copy" "$work/copy.c"

if [[ $# -eq 0 ]]; then
  set -- 2^20x2:csv 2^20x8:csv 2^24x2:csv 2^24x8:csv \
    2^20x2:crg 2^24x2:crg 2^20x2:wyn 2^20x8:wyn \
    2^20x2:npy 2^24x2:npy 2^24x2:crg-binary
fi

python3 - "$tool" "$work" "$pairs" "$jobs" "$scaling" "$@" <<'EOF'
import math, os, re, statistics, subprocess, sys, time

tool, work, pairs, jobs, scaling = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5] == "1"
formats = {
    "csv": ["--format", "csv"], "crg": ["--format", "crg"], "crg-double": ["--format", "crg", "--double"],
    "crg-binary": ["--format", "crg", "--binary"], "crg-binary-double": ["--format", "crg", "--binary", "--double"],
    "npy": ["--format", "npy"], "wyn": ["--format", "wyn"],
}

def run(argv):
    """Wall time [s] and peak resident memory [bytes] of one process."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    stderr = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"bench-generate: {' '.join(argv)} failed ({child.returncode}): {stderr.strip()}")
    return elapsed, usage.ru_maxrss * 1024

def largest_fast_length(limit):
    """The largest even length up to `limit` without a prime factor above 7."""
    for n in range(limit - limit % 2, 1, -2):
        m = n
        for p in (2, 3, 5, 7):
            while m % p == 0:
                m //= p
        if m == 1:
            return n

def points(text):
    m = re.fullmatch(r"2\^(\d+)", text)
    return 1 << int(m.group(1)) if m else int(text)

if scaling:
    print(f"{'points':>10} {'tracks':>6} {'median':>9} {'ns/point':>9} {'ns/point/log2 N':>16} {'peak/heights':>12}")
    for k in range(16, 27):
        n = 1 << k
        made = os.path.join(work, "road.npy")
        argv = [tool, "generate", "--class", "6", "--points", str(n), "--tracks", "2", "--seed", "1", "--jobs", jobs,
                "--format", "npy", "-o", made]
        times, peaks = [], []
        for _ in range(pairs):
            t, peak = run(argv)
            os.remove(made)
            times.append(t)
            peaks.append(peak)
        t = statistics.median(times)
        per = t / (2 * n) * 1e9
        print(f"{'2^' + str(k):>10} {2:>6} {t:>8.3f}s {per:>9.2f} {per / k:>16.3f} {max(peaks) / (16 * n):>12.2f}", flush=True)
    sys.exit(0)

print(f"{'case':<24} {'bytes':>12} {'generate':>9} {'floor':>8} {'ratio':>6} {'peak MiB':>9} {'heights MiB':>11} {'peak/heights':>12}")
for case in sys.argv[6:]:
    m = re.fullmatch(r"([0-9^]+)x(\d+):([a-z-]+)", case)
    if not m or m.group(3) not in formats:
        sys.exit(f"bench-generate: '{case}' is not POINTSxTRACKS:FORMAT with FORMAT one of {', '.join(formats)}")
    n, tracks, fmt = points(m.group(1)), int(m.group(2)), m.group(3)
    if fmt == "wyn" and n > 999999:
        n = largest_fast_length(999999)  # the layout's limit
    made, copied = os.path.join(work, "road"), os.path.join(work, "copied")
    argv = [tool, "generate", "--class", "6", "--points", str(n), "--tracks", str(tracks), "--seed", "1",
            "--jobs", jobs, *formats[fmt], "-o", made]
    run(argv)  # once, for the bytes the floor copies and to warm the caches
    os.replace(made, os.path.join(work, "source"))
    size = os.path.getsize(os.path.join(work, "source"))
    gen, floor, ratios, peaks = [], [], [], []
    for _ in range(pairs):
        g, peak = run(argv)
        os.remove(made)
        f, _ = run([os.path.join(work, "copy"), os.path.join(work, "source"), copied])
        os.remove(copied)
        gen.append(g); floor.append(f); ratios.append(g / f); peaks.append(peak)
    os.remove(os.path.join(work, "source"))
    heights = n * tracks * 8
    peak = max(peaks)
    label = f"{m.group(1)}x{tracks} {fmt}"
    print(f"{label:<24} {size:>12} {statistics.median(gen):>8.3f}s {statistics.median(floor):>7.3f}s "
          f"{statistics.median(ratios):>6.2f} {peak / 2**20:>9.1f} {heights / 2**20:>11.1f} {peak / heights:>12.2f}",
          flush=True)
EOF
