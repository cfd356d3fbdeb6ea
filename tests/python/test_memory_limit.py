"""Under an address-space limit (RLIMIT_AS) too small for the work, the
module raises MemoryError with the figures: a run the plan finds too large,
and an allocation that fails in an analysis.  The interpreter keeps going.

A sanitized build runs the interpreter with AddressSanitizer loaded, which
reserves terabytes of address space and cannot start under such a limit:
there the test is skipped."""
import os
import subprocess
import sys

import pytest

CHILD = r"""
import resource, sys
import numpy as np
import niwelak
heights = np.zeros(2**24)
resource.setrlimit(resource.RLIMIT_AS, (int(sys.argv[1]), resource.RLIM_INFINITY))
for name, run in [("generate", lambda: niwelak.generate(road_class=6, points=2**25, seed=1)),
                  ("generate_road", lambda: niwelak.generate_road(road_class=6, points=2**25, seed=1)),
                  ("psd", lambda: niwelak.psd(heights, 0.1))]:
    try:
        run()
        print(name, "ran")
    except MemoryError as e:
        print(name, "MemoryError", str(e).replace("\n", " "))
"""


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""),
                    reason="a sanitized interpreter cannot run under an address-space limit")
def test_memory_error_with_figures_under_an_address_space_limit():
    environment = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    run = subprocess.run([sys.executable, "-c", CHILD, str(300 << 20)], capture_output=True, text=True,
                         env=environment)
    assert run.returncode == 0, run.stderr
    lines = dict(line.split(" ", 1) for line in run.stdout.splitlines())
    assert set(lines) == {"generate", "generate_road", "psd"}, run.stdout
    for name, outcome in lines.items():
        assert outcome.startswith("MemoryError not enough memory: "), (name, outcome)
        assert " MiB " in outcome and "the address-space limit of 300 MiB" in outcome, (name, outcome)
    assert "33554432 points x 2 tracks need" in lines["generate"]
