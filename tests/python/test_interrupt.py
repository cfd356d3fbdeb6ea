"""Ctrl-C stops a long generate(): the interpreter's own KeyboardInterrupt
comes out of it between realizations, with one worker or several."""
import os
import signal
import subprocess
import sys
import textwrap

import pytest

# Some 1.5 s of work on a quick machine, interrupted after 0.3 s.
CHILD = textwrap.dedent("""
    import sys, niwelak
    print("start", flush=True)
    try:
        niwelak.generate(iso8608="C", points=2**18, tracks=1, realizations=100, jobs=int(sys.argv[1]), seed=1)
        print("complete")
    except KeyboardInterrupt:
        print("interrupted")
""")


@pytest.mark.parametrize("jobs", [1, 4], ids=["one worker", "four workers"])
def test_ctrl_c_stops_a_long_generate(jobs):
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(jobs)], stdout=subprocess.PIPE, text=True,
                             env=os.environ)
    assert child.stdout.readline().strip() == "start"
    try:
        child.wait(timeout=0.3)
    except subprocess.TimeoutExpired:
        pass
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=120)
    assert out.strip() == "interrupted"
    assert child.returncode == 0
