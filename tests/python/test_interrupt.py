"""Ctrl-C stops a long generate(): the interpreter's own KeyboardInterrupt
comes out of it at the next realization, with one worker or several, rather
than once the whole run is done."""
import os
import signal
import subprocess
import sys
import textwrap

import pytest

# The child runs the same generate() twice: once whole, to learn how long it
# takes on this machine as loaded as it is now, then again, interrupted 0.1 s
# after it began.  A realization takes some 15 ms of the 0.5 s (four workers)
# to 1.3 s (one) of the whole run on a quick machine, so a generate() that
# stops at the next realization ends in a small part of the whole run's time;
# one that only returns to the interpreter when done takes all of it.
CHILD = textwrap.dedent("""
    import sys, time, niwelak
    arguments = dict(iso8608="C", points=2**18, tracks=1, realizations=100, jobs=int(sys.argv[1]), seed=1)
    began = time.monotonic()
    niwelak.generate(**arguments)
    whole = time.monotonic() - began
    try:
        print("start", flush=True)
        began = time.monotonic()
        niwelak.generate(**arguments)
        print("complete")
    except KeyboardInterrupt:
        print("interrupted", (time.monotonic() - began) / whole)
""")


@pytest.mark.parametrize("jobs", [1, 4], ids=["one worker", "four workers"])
def test_ctrl_c_stops_a_long_generate(jobs):
    # The child takes the interrupt key's default even when the tests run
    # where it is ignored (a background job, nohup): the interpreter installs
    # its KeyboardInterrupt only over the default.
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(jobs)], stdout=subprocess.PIPE, text=True,
                             env=os.environ, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    assert child.stdout.readline().strip() == "start"
    try:
        child.wait(timeout=0.1)
    except subprocess.TimeoutExpired:
        pass
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=120)
    word, *share = out.split()
    assert word == "interrupted"
    assert float(share[0]) < 0.6, "the interrupted run took %s of the whole run's time" % share[0]
    assert child.returncode == 0
