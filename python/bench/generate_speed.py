"""Generation through the Python module beside the library's own time for
the same call, and beside the tool's whole process for the same road: two
tracks of ISO 8608 class C, seed 1, 2^20 points (or 2^K with --log2 K).

    PYTHONPATH=build/python /usr/bin/python3 python/bench/generate_speed.py build/bin/library_bench \
        [build/bin/niwelak-tool] [--log2 24]

The library's side is its Google Benchmark (library/bench/library_bench.cpp)
run as a separate process; the tool's, when it is named, whole `generate`
processes writing npy to /dev/null (timed from outside, start-up, planning
and writing included).  The sides take turns, a few runs each, for several
rounds, so that a change in the machine's load falls on all alike; each
side's figure is the median of all its runs.

glibc adapts its thresholds for giving memory back to the system to what a
process has freed before, so two processes that make the same road can pay
very different page faults for its buffer (a fresh benchmark process maps
and unmaps it every time, the interpreter may keep it).  Every side runs with
the thresholds fixed, so that they pay the same: buffers come from the heap
and stay there."""
import json
import os
import statistics
import subprocess
import sys
import time

import niwelak

ROUNDS = 30
RUNS = 2


def python_runs(options):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        niwelak.generate(**options)
        times.append(time.perf_counter() - start)
    return times


def library_runs(bench, points):
    run = subprocess.run([bench, f"--benchmark_filter=generateInMemory/{points}/2", f"--benchmark_repetitions={RUNS}",
                          "--benchmark_format=json"], capture_output=True, text=True, check=True)
    return [b["real_time"] / 1e3 for b in json.loads(run.stdout)["benchmarks"] if b["run_type"] == "iteration"]


def tool_runs(tool, points):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run([tool, "generate", "--iso8608", "C", "--points", str(points), "--tracks", "2", "--seed", "1",
                        "--format", "npy", "-o", "/dev/null"], check=True, capture_output=True)
        times.append(time.perf_counter() - start)
    return times


ALLOCATOR = {"MALLOC_MMAP_THRESHOLD_": "33554432", "MALLOC_TRIM_THRESHOLD_": "268435456"}


def main():
    if any(os.environ.get(k) != v for k, v in ALLOCATOR.items()):
        # The allocator reads them when the process starts.
        os.execve(sys.executable, [sys.executable, *sys.argv], {**os.environ, **ALLOCATOR})
    arguments = sys.argv[1:]
    log2 = 20
    if "--log2" in arguments:
        at = arguments.index("--log2")
        log2 = int(arguments[at + 1])
        del arguments[at:at + 2]
    points = 2**log2
    options = dict(iso8608="C", points=points, tracks=2, seed=1)
    bench, tool = arguments[0], arguments[1] if len(arguments) > 1 else None
    niwelak.generate(**options)  # the first call loads the module and numpy
    library, python, whole = [], [], []
    for _ in range(ROUNDS):
        library += library_runs(bench, points)
        python += python_runs(options)
        if tool:
            whole += tool_runs(tool, points)
    lib, py = statistics.median(library), statistics.median(python)
    print(f"2^{log2} points x 2 tracks of class C, median of {len(library)} runs each:")
    print(f"  library (C++)   {lib * 1e3:8.1f} ms   (runs from {min(library) * 1e3:.1f} to {max(library) * 1e3:.1f})")
    print(f"  Python module   {py * 1e3:8.1f} ms   (runs from {min(python) * 1e3:.1f} to {max(python) * 1e3:.1f})"
          f"   {100 * (py / lib - 1):+.1f} % of the library's")
    if tool:
        t = statistics.median(whole)
        print(f"  tool, process   {t * 1e3:8.1f} ms   (runs from {min(whole) * 1e3:.1f} to {max(whole) * 1e3:.1f})"
              f"   library {100 * (lib / t - 1):+.1f} %, module {100 * (py / t - 1):+.1f} % of the tool's")


main()
