"""What the tests of the Python module share: the built program and tool
(their paths come from the build, through the environment), a road the
tool writes for the same options, read back to the exact doubles."""
import os
import subprocess

import numpy as np
import pytest


def _built(variable):
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        pytest.skip(f"{variable} does not name a built program (ctest sets it)")
    return path


@pytest.fixture(scope="session")
def tool():
    return _built("NIWELAK_TOOL")


@pytest.fixture(scope="session")
def program():
    return _built("NIWELAK_PROGRAM")


def tool_command(tool, directory, arguments):
    """The command line of `niwelak-tool generate ARGUMENTS` into a file,
    which the file records."""
    return [tool, "generate", "-o", os.path.join(directory, "tool.csv"), *arguments]


def tool_csv(tool, directory, arguments):
    """Runs `niwelak-tool generate ARGUMENTS` into a file; its text."""
    command = tool_command(tool, directory, arguments)
    run = subprocess.run(command, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    with open(command[3], "rb") as f:
        return f.read()


def csv_heights(text, tracks):
    """(realizations, tracks, points) and x from the tool's CSV.  float()
    reads every height back to the double it was written from: the tool
    writes the shortest text that does."""
    rows = [line for line in text.decode().splitlines() if line and not line.startswith("#")]
    numbered = rows[0].startswith("realization,")
    table = [[float(v) for v in row.split(",")] for row in rows[1:]]
    if not numbered:
        table = [[1.0, *row] for row in table]
    realizations = int(table[-1][0])
    points = len(table) // realizations
    values = np.array(table)
    heights = values[:, 2:].reshape(realizations, points, tracks).transpose(0, 2, 1)
    return heights, values[:points, 1]
