"""regenerate(path): the road a generated file records, made again from its
provenance: the file's heights bit for bit, read here by readers of our own
(numpy.load, float() of the CSV's text), and the file's bytes from the
Road's writers."""
import subprocess

import numpy as np
import pytest

import niwelak
from conftest import csv_heights


def _generated(tool, path, arguments):
    command = [tool, "generate", "-o", str(path), *arguments]
    run = subprocess.run(command, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    return command


@pytest.mark.parametrize("arguments", [
    ["--iso8608", "C", "--class-level", "random", "--points", "700", "--lead-in", "3", "--no-periodic",
     "--realizations", "3", "--seed", "4"],
    ["--class", "6", "--kurtosis", "5", "--tracks", "3", "--target-rms", "0.003", "--points", "512", "--seed", "19"],
], ids=["drawn level, lead-in, not periodic", "Laplace road to a target"])
def test_the_files_heights_and_bytes(tool, tmp_path, arguments):
    npy = tmp_path / "road.npy"
    command = _generated(tool, npy, ["--format", "npy", *arguments])
    road = niwelak.regenerate(npy, command=command, jobs=3)
    stored = np.load(npy)
    assert road.heights.shape == stored.shape
    assert road.heights.tobytes() == stored.tobytes()
    niwelak.write_npy(tmp_path / "again.npy", road)
    assert (tmp_path / "again.npy").read_bytes() == npy.read_bytes()

    csv = tmp_path / "road.csv"
    _generated(tool, csv, arguments)
    heights, _ = csv_heights(csv.read_bytes(), road.tracks)
    assert niwelak.regenerate(csv).heights.tobytes() == np.ascontiguousarray(heights).tobytes()


def test_refusals_name_the_file_and_the_fact(tool, tmp_path):
    csv = tmp_path / "road.csv"
    _generated(tool, csv, ["--class", "6", "--points", "256", "--seed", "1"])
    text = csv.read_text()
    edited = tmp_path / "edited.csv"
    edited.write_text(text.replace("# tracks: 2\n", "# tracks: 3\n"))
    with pytest.raises(ValueError, match=r"edited\.csv.*'track_positions_m'"):
        niwelak.regenerate(edited)
    edited.write_text(text.replace("# step_m: 0.1\n", ""))
    with pytest.raises(ValueError, match=r"edited\.csv.*'step_m'"):
        niwelak.regenerate(edited)
    survey = tmp_path / "survey.txt"
    survey.write_text("".join(f"{0.1 * i:g} {0.001 * (i % 5):g}\n" for i in range(100)))
    with pytest.raises(ValueError, match=r"survey\.txt.*records no provenance"):
        niwelak.regenerate(survey)
