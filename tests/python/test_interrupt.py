"""A long generate() stops at a signal or at its progress function's
exception, with one worker or several: the exception comes out of
generate() as it was raised, and the run ends before its last realization.
Each case waits for an event (a realization reported done) and checks what
can be counted (which realizations were reported), never how long it took."""
import os
import signal
import subprocess
import sys
import textwrap
import threading

import pytest

import niwelak

# Some 15 ms a realization on a quick machine, 0.1 to 1.3 s the whole run.
LONG = dict(iso8608="C", points=2**18, tracks=1, realizations=100, seed=1)

# The child reports each realization done through its standard output with
# a progress function that runs no Python code and looks for no signal of
# its own (print would: the io classes run the signal handlers as they
# write): os.sendfile copies `total` bytes from offset `done` of a file of
# the bytes 0, 1, 2 ..., so each report is `total` bytes that begin with
# the byte `done`.  A signal sent to it is then seen only where generate()
# looks for signals itself, as when no progress function is given.  SIGINT
# keeps the interpreter's default, KeyboardInterrupt; SIGALRM gets a handler
# that raises an exception of the child's own class.
SIGNALLED_CHILD = textwrap.dedent("""
    import functools, os, signal, sys, tempfile, niwelak
    arguments = dict(%r, jobs=int(sys.argv[1]))

    class Alarm(Exception):
        pass

    raised = []

    def alarm(signum, frame):
        raised.append(Alarm("alarm during generate"))
        raise raised[-1]

    signal.signal(signal.SIGALRM, alarm)
    counting = tempfile.TemporaryFile()
    counting.write(bytes(range(256)))
    counting.flush()
    try:
        niwelak.generate(**arguments, progress=functools.partial(os.sendfile, 1, counting.fileno()))
        print("complete")
    except KeyboardInterrupt:
        print("interrupted")
    except Alarm as e:
        print("alarm", e is raised[0], len(raised))
""" % LONG)


def read_exactly(stream, size):
    data = b""
    while len(data) < size:
        more = stream.read(size - len(data))
        assert more, "the child ended before its first report"
        data += more
    return data


@pytest.mark.parametrize("signum, outcome", [(signal.SIGINT, "interrupted"), (signal.SIGALRM, "alarm True 1")],
                         ids=["Ctrl-C", "alarm handler"])
@pytest.mark.parametrize("jobs", [1, 4], ids=["one worker", "four workers"])
def test_a_signal_stops_a_long_generate_with_its_handlers_exception(jobs, signum, outcome):
    # The child takes the interrupt key's default even when the tests run
    # where it is ignored (a background job, nohup): the interpreter installs
    # its KeyboardInterrupt only over the default.
    child = subprocess.Popen([sys.executable, "-c", SIGNALLED_CHILD, str(jobs)], stdout=subprocess.PIPE, bufsize=0,
                             env=os.environ, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    total = LONG["realizations"]
    report = lambda done: bytes(range(done, done + total))  # noqa: E731
    assert read_exactly(child.stdout, total) == report(1)
    child.send_signal(signum)
    # The case's time limit guards a child that does not end.
    rest = child.stdout.read()
    child.wait()
    reports = len(rest) // total
    assert rest[reports * total:].decode().split() == outcome.split()
    # Done in order, one at a time, and stopped short of the last one.
    assert rest[:reports * total] == b"".join(report(done) for done in range(2, reports + 2))
    assert reports + 1 < total
    assert child.returncode == 0


# The handler's exception raised while the progress function runs, from a
# signal it sends itself: it reaches the caller as it was raised too.
SELF_SIGNALLED_CHILD = textwrap.dedent("""
    import signal, sys, niwelak
    arguments = dict(%r, jobs=int(sys.argv[1]))

    class Alarm(Exception):
        pass

    raised, reported = [], []

    def alarm(signum, frame):
        raised.append(Alarm("alarm during generate"))
        raise raised[-1]

    def progress(done, total):
        reported.append(done)
        if done == 2:
            signal.raise_signal(signal.SIGALRM)

    signal.signal(signal.SIGALRM, alarm)
    try:
        niwelak.generate(**arguments, progress=progress)
        print("complete")
    except Alarm as e:
        print("alarm", e is raised[0], len(raised), *reported)
""" % LONG)


@pytest.mark.parametrize("jobs", [1, 4], ids=["one worker", "four workers"])
def test_a_signal_handlers_exception_during_progress_comes_out_of_generate(jobs):
    run = subprocess.run([sys.executable, "-c", SELF_SIGNALLED_CHILD, str(jobs)], capture_output=True, text=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["alarm", "True", "1", "1", "2"]


class Stop(Exception):
    pass


@pytest.mark.parametrize("jobs", [1, 4], ids=["one worker", "four workers"])
def test_progress_counts_each_realization_on_the_calling_thread(jobs):
    calls = []
    niwelak.generate(iso8608="C", points=1024, tracks=2, realizations=9, jobs=jobs, seed=3,
                     progress=lambda done, total: calls.append((done, total, threading.get_ident())))
    assert calls == [(done, 9, threading.get_ident()) for done in range(1, 10)]


@pytest.mark.parametrize("jobs", [1, 4], ids=["one worker", "four workers"])
def test_an_exception_from_progress_stops_the_run_and_comes_out_unchanged(jobs):
    stop = Stop("enough")
    reported = []

    def progress(done, total):
        reported.append(done)
        if done == 3:
            raise stop

    with pytest.raises(Stop) as caught:
        niwelak.generate_road(**dict(LONG, points=2**14), jobs=jobs, progress=progress)
    assert caught.value is stop
    assert reported == [1, 2, 3]


def test_progress_that_cannot_be_called_is_refused():
    with pytest.raises(TypeError, match="progress"):
        niwelak.generate(iso8608="C", points=64, progress=3)
