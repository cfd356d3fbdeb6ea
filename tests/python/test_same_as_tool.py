"""The same seed gives the same heights as the tool's CSV, bit for bit, and
the writers write the tool's files, byte for byte."""
import os

import numpy as np
import pytest

import niwelak
from conftest import csv_heights, tool_command, tool_csv

CASES = {
    "iso class, two tracks": (dict(iso8608="C", points=4096, seed=1), ["--iso8608", "C", "--points", "4096", "--seed", "1"]),
    "code, four tracks through the tyre": (
        dict(road_class=6, points=2000, tracks=4, track_spacing=0.5, tyre=0.1, coherence=0.3, seed=42),
        ["--class", "6", "--points", "2000", "--tracks", "4", "--track-spacing", "0.5", "--tyre", "0.1",
         "--coherence", "0.3", "--seed", "42"]),
    "level and waviness on another band and step": (
        dict(level=1e-4, we=2.5, step=0.05, band=(0.2, 50), points=3000, seed=7),
        ["--level", "1e-4", "--we", "2.5", "--step", "0.05", "--band", "0.2,50", "--points", "3000", "--seed", "7"]),
    "length with a lead-in and a blend": (
        dict(iso8608="B", length=200, lead_in=10, blend=4, seed=3),
        ["--iso8608", "B", "--length", "200", "--lead-in", "10", "--blend", "4", "--seed", "3"]),
    "not periodic": (dict(iso8608="D", points=1500, periodic=False, seed=9),
                     ["--iso8608", "D", "--points", "1500", "--no-periodic", "--seed", "9"]),
    "three realizations": (dict(iso8608="C", points=1024, realizations=3, jobs=2, seed=11),
                           ["--iso8608", "C", "--points", "1024", "--realizations", "3", "--jobs", "2", "--seed", "11"]),
    "the Mersenne Twister stream": (dict(iso8608="C", points=4096, tracks=3, seed=1, stream="mt19937"),
                                    ["--iso8608", "C", "--points", "4096", "--tracks", "3", "--seed", "1",
                                     "--stream", "mt19937"]),
    "one track of explicit coefficients": (dict(we=2, gwm0=1e-5, tracks=1, points=512, seed=2**64 - 1),
                                           ["--we", "2", "--gwm0", "1e-5", "--tracks", "1", "--points", "512",
                                            "--seed", str(2**64 - 1)]),
}


@pytest.mark.parametrize("options, arguments", CASES.values(), ids=CASES.keys())
def test_heights_bit_for_bit(tool, tmp_path, options, arguments):
    text = tool_csv(tool, tmp_path, arguments)
    # The file records the command that made it: the tool's, here.
    road = niwelak.generate_road(**options, command=tool_command(tool, tmp_path, arguments))
    expected, x = csv_heights(text, road.tracks)
    heights = niwelak.generate(**options)
    assert heights.shape == expected.shape == (road.realizations, road.tracks, road.points)
    assert heights.dtype == np.float64
    # Bit for bit: the same bytes, not merely close.
    assert heights.tobytes() == np.ascontiguousarray(expected).tobytes()
    assert np.array_equal(road.heights, heights)
    # The tool prints x to 12 digits.
    np.testing.assert_allclose(road.x, x, rtol=1e-11, atol=1e-11)
    np.testing.assert_allclose(road.x, (np.arange(road.points) - road.lead_in_points) * road.step, rtol=0, atol=1e-12)

    niwelak.write_csv(tmp_path / "library.csv", road)
    assert (tmp_path / "library.csv").read_bytes() == text


def test_crg_and_wyn_files_are_the_tools(tool, tmp_path):
    common = ["--iso8608", "C", "--points", "1024", "--tracks", "3", "--seed", "21"]
    for name, write, extra in [
        ("crg", lambda p, r: niwelak.write_crg(p, r), ["--format", "crg"]),
        ("crg double", lambda p, r: niwelak.write_crg(p, r, double=True), ["--format", "crg", "--double"]),
        ("crg binary", lambda p, r: niwelak.write_crg(p, r, binary=True), ["--format", "crg", "--binary"]),
        ("crg binary double", lambda p, r: niwelak.write_crg(p, r, binary=True, double=True),
         ["--format", "crg", "--binary", "--double"]),
        ("npy", lambda p, r: niwelak.write_npy(p, r), ["--format", "npy"]),
        ("wyn", lambda p, r: niwelak.write_wyn(p, r), ["--format", "wyn"]),
        ("erd", lambda p, r: niwelak.write_erd(p, r), ["--format", "erd"]),
    ]:
        expected = tool_csv(tool, tmp_path, common + extra)
        road = niwelak.generate_road(iso8608="C", points=1024, tracks=3, seed=21,
                                     command=tool_command(tool, tmp_path, common + extra))
        write(str(tmp_path / "library.out"), road)
        assert (tmp_path / "library.out").read_bytes() == expected, name
        # The binary files read back as written: every bit of a double, a
        # single's rounding of it.
        if name in ("npy", "crg binary double", "crg binary", "erd"):
            profiles = niwelak.read_roads(tmp_path / "library.out")
            assert len(profiles) == 3, name
            for t, p in enumerate(profiles):
                want = road.heights[0, t]
                if name == "crg binary":
                    want = want.astype(np.float32).astype(np.float64)
                assert p["heights"].tobytes() == np.ascontiguousarray(want).tobytes(), name
        if name == "npy":
            assert np.load(tmp_path / "library.out").tobytes() == np.ascontiguousarray(road.heights).tobytes()


def test_erd_data_read_by_numpy_are_the_heights_in_mm(tmp_path):
    road = niwelak.generate_road(iso8608="D", points=2048, tracks=2, seed=8, lead_in=3.0)
    niwelak.write_erd(tmp_path / "road.erd", road)
    lines = (tmp_path / "road.erd").read_text().splitlines()
    end = lines.index("END")
    channels, samples = (int(f) for f in lines[1].split(",")[:2])
    assert (channels, samples) == (2, road.points)
    assert float(lines[1].split(",")[5]) == road.step
    assert lines[lines.index("END") - 1] != "" and "UNITSNAMmm      mm" in lines[:end]
    # numpy's own parse of the rows, one sample a row, a channel a column.
    mm = np.loadtxt(lines[end + 1:])
    assert mm.shape == (road.points, 2)
    np.testing.assert_allclose(mm.T / 1000.0, road.heights[0], rtol=1e-15, atol=0)
    # The lead-in comes back apart from the road, which starts at x = 0.
    profiles = niwelak.read_roads(tmp_path / "road.erd")
    assert [p["x0"] for p in profiles] == [0.0, 0.0]
    for t, p in enumerate(profiles):
        assert np.array_equal(p["lead_in"], road.heights[0, t, :road.lead_in_points])
        assert np.array_equal(p["heights"], road.heights[0, t, road.lead_in_points:])


def test_any_array_in_the_csv_layout_reads_back_exactly(tmp_path):
    heights = niwelak.generate(iso8608="E", points=700, tracks=3, realizations=2, seed=5)
    niwelak.write_csv(tmp_path / "roads.csv", heights, step=0.1)
    back, x = csv_heights((tmp_path / "roads.csv").read_bytes(), 3)
    assert back.tobytes() == np.ascontiguousarray(heights).tobytes()
    np.testing.assert_allclose(x, np.arange(700) * 0.1, atol=1e-12)
    # A slice that is not contiguous is written as it reads.
    niwelak.write_csv(tmp_path / "every_other.csv", heights[1, ::2, ::3], step=0.3)
    back, _ = csv_heights((tmp_path / "every_other.csv").read_bytes(), 2)
    assert np.array_equal(back[0], heights[1, ::2, ::3])
    profiles = niwelak.read_roads(tmp_path / "roads.csv")
    assert len(profiles) == 6
    assert np.array_equal(profiles[4]["heights"], heights[1, 1])
    # The file says what it is: who wrote it, and the grid.
    comments = [l for l in (tmp_path / "roads.csv").read_text().splitlines() if l.startswith("#")]
    assert "# subcommand: write_csv" in comments and "# step_m: 0.1" in comments and "# tracks: 3" in comments
