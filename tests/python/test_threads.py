"""Python threads call the module at once, the interpreter lock released:
every call gives the figures it gives alone.  Each call plans transforms of
its own sizes, so the planner is used from many threads together."""
import threading

import numpy as np

import niwelak


def run_in_threads(work, count=8):
    failures = []

    def guarded(i):
        try:
            work(i)
        except Exception as e:  # a failure in a thread must fail the test
            failures.append(e)

    threads = [threading.Thread(target=guarded, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []


def test_roads_and_analyses_at_once_are_what_they_are_alone():
    z = niwelak.generate(iso8608="C", points=4096, tracks=1, seed=1)[0, 0]
    lengths = [256 * k + 2 * j for k in (1, 3, 7, 15) for j in range(6)]
    welch = {n: niwelak.psd(z[:n], 0.1, method="welch")["G"] for n in lengths}
    levels = {n: niwelak.iso8608(z[:n], 0.1)["Gd_n0"] for n in lengths}
    roads = {s: niwelak.generate(iso8608="D", points=1000 + 10 * s, seed=s) for s in range(8)}
    mismatches = []

    def work(i):
        for _ in range(10):
            for n in lengths[i::4]:
                if not np.array_equal(niwelak.psd(z[:n], 0.1, method="welch")["G"], welch[n]):
                    mismatches.append(("welch", n))
                if niwelak.iso8608(z[:n], 0.1)["Gd_n0"] != levels[n]:
                    mismatches.append(("iso8608", n))
            if not np.array_equal(niwelak.generate(iso8608="D", points=1000 + 10 * i, seed=i), roads[i]):
                mismatches.append(("generate", i))

    run_in_threads(work)
    assert mismatches == []
