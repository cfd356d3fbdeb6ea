"""The module's reading and analyses at their edges: a file truncated
while read_roads reads it, and heights too large for the analyses to sum.
Either is refused with the module's own error, never a signal that takes
the interpreter down, nor an infinity or a NaN given as a result."""
import ctypes
import os
import select
import signal
import struct
import subprocess
import sys

import numpy as np
import pytest

import niwelak

IN_ACCESS, IN_OPEN = 0x1, 0x20


def _csv(path, rows):
    with open(path, "w") as f:
        f.write("x_m,z_m\n")
        f.writelines("%.17g,%.17g\n" % (i * 0.1, 0.001 * (i % 7)) for i in range(rows))


def _position(pid, path):
    """Where the reader's descriptor of `path` stands, or None."""
    fds = "/proc/%d/fd" % pid
    for fd in os.listdir(fds):
        try:
            if os.readlink(os.path.join(fds, fd)) == path:
                with open("/proc/%d/fdinfo/%s" % (pid, fd)) as info:
                    return int(info.readline().split()[1])
        except OSError:
            pass
    return None


def _truncated_read(path, size):
    """read_roads(path) in a child, the file truncated to half once the
    child has begun to read it (its first read, an inotify IN_ACCESS
    event, or its mapping of the file) and while it has not read it all.
    (returncode, stderr, whether it was stopped mid-read)."""
    libc = ctypes.CDLL(None, use_errno=True)
    watch = libc.inotify_init1(os.O_CLOEXEC)
    assert watch >= 0 and libc.inotify_add_watch(watch, path.encode(), IN_OPEN | IN_ACCESS) >= 0
    child = subprocess.Popen([sys.executable, "-c", "import sys, niwelak; niwelak.read_roads(sys.argv[1])", path],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        os.read(watch, 4096)  # its opening of the file
        reading = mapped = False
        while not (reading or mapped) and child.poll() is None:
            while select.select([watch], [], [], 0)[0]:
                data = os.read(watch, 4096)
                at = 0
                while at < len(data):
                    _, mask, _, length = struct.unpack_from("iIII", data, at)
                    reading = reading or bool(mask & IN_ACCESS)
                    at += 16 + length
            with open("/proc/%d/maps" % child.pid) as maps:
                mapped = path in maps.read()
        if child.poll() is not None:
            return child.returncode, child.stderr.read().decode(), False
        os.kill(child.pid, signal.SIGSTOP)
        os.waitpid(child.pid, os.WUNTRACED)
        position = _position(child.pid, path)
        mid_read = mapped or (position is not None and position < size)
        os.truncate(path, size // 2)
        os.kill(child.pid, signal.SIGCONT)
        _, err = child.communicate()
        return child.returncode, err.decode(), mid_read
    finally:
        os.close(watch)
        if child.poll() is None:
            child.kill()
            child.wait()


def test_a_file_truncated_while_read_roads_reads_it_is_refused_as_changed(tmp_path):
    # Before, the module mapped the file and the interpreter died of SIGBUS.
    path = str(tmp_path / "road.csv")
    for _ in range(20):  # until a run is stopped while it reads (nothing rests on time)
        _csv(path, 3_000_000)
        code, err, mid_read = _truncated_read(path, os.path.getsize(path))
        if mid_read:
            break
    assert mid_read, "no run was stopped while it read the file"
    assert code == 1, err  # an exception, not a signal
    assert "changed while it was read" in err, err


def test_read_roads_reads_a_fifo(tmp_path):
    fifo = str(tmp_path / "road")
    os.mkfifo(fifo)
    text = "x_m,z_m\n" + "".join("%g,0.001\n" % (i * 0.5) for i in range(50))
    writer = subprocess.Popen(["sh", "-c", 'printf "%s" "$1" > "$2"', "sh", text, fifo])
    roads = niwelak.read_roads(fifo)
    writer.wait()
    assert len(roads) == 1 and len(roads[0]["heights"]) == 50


HUGE = np.array([0.001] * 300)
HUGE[3] = 1e308

ANALYSES = {
    "iri": lambda z: niwelak.iri(z, 0.1),
    "psd": lambda z: niwelak.psd(z, 0.1),
    "welch": lambda z: niwelak.psd(z, 0.1, method="welch"),
    "iso8608": lambda z: niwelak.iso8608(z, 0.1),
    "excite": lambda z: niwelak.excite(z, 20.0, step=0.1),
}


@pytest.mark.parametrize("analysis", ANALYSES.values(), ids=ANALYSES.keys())
def test_heights_too_large_to_sum_are_refused_naming_the_first(analysis):
    # Before, the sums overflowed into infinities and NaNs given as results.
    with pytest.raises(ValueError, match=r"height 3 \(1e\+308 m\) is too large"):
        analysis(HUGE)
