"""Generation through the Python module beside the library's own time for
the same call: 2^20 points of two tracks of ISO 8608 class C, seed 1.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/generate_speed.py build/bin/library_bench

The library's side is its Google Benchmark (library/bench/library_bench.cpp)
run as a separate process.  The two sides take turns, a few runs each, for
several rounds, so that a change in the machine's load falls on both alike;
each side's figure is the median of all its runs.

glibc adapts its thresholds for giving memory back to the system to what a
process has freed before, so two processes that make the same road can pay
very different page faults for its buffer (a fresh benchmark process maps
and unmaps it every time, the interpreter may keep it).  Both sides run with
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
OPTIONS = dict(iso8608="C", points=2**20, tracks=2, seed=1)


def python_runs():
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        niwelak.generate(**OPTIONS)
        times.append(time.perf_counter() - start)
    return times


def library_runs(bench):
    run = subprocess.run([bench, "--benchmark_filter=generateInMemory/1048576/2", f"--benchmark_repetitions={RUNS}",
                          "--benchmark_format=json"], capture_output=True, text=True, check=True)
    return [b["real_time"] / 1e3 for b in json.loads(run.stdout)["benchmarks"] if b["run_type"] == "iteration"]


ALLOCATOR = {"MALLOC_MMAP_THRESHOLD_": "33554432", "MALLOC_TRIM_THRESHOLD_": "268435456"}


def main():
    if any(os.environ.get(k) != v for k, v in ALLOCATOR.items()):
        # The allocator reads them when the process starts.
        os.execve(sys.executable, [sys.executable, *sys.argv], {**os.environ, **ALLOCATOR})
    niwelak.generate(**OPTIONS)  # the first call loads the module and numpy
    library, python = [], []
    for _ in range(ROUNDS):
        library += library_runs(sys.argv[1])
        python += python_runs()
    lib, py = statistics.median(library), statistics.median(python)
    print(f"2^20 points x 2 tracks of class C, median of {len(library)} runs each:")
    print(f"  library (C++)   {lib * 1e3:8.1f} ms   (runs from {min(library) * 1e3:.1f} to {max(library) * 1e3:.1f})")
    print(f"  Python module   {py * 1e3:8.1f} ms   (runs from {min(python) * 1e3:.1f} to {max(python) * 1e3:.1f})"
          f"   {100 * (py / lib - 1):+.1f} % of the library's")


main()
