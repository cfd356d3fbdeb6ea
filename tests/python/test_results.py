"""read_results on the program's own results file, made by running the
program with scripted answers, against what the file's layout fixes: the
step, the abscissae, the spline through the heights, the statistics."""
import subprocess

import numpy as np
import pytest

import niwelak

# Measured as a statistical description, tyre filter on with SLA = 0.1 m,
# the default band and grid, the first catalogue's code 6, then finish.
ANSWERS = ["0", "1", "1", "0.1", "1", "0", "0", "1", "6", "0", "0", "0", "1"]


@pytest.fixture(scope="module")
def results(program, tmp_path_factory):
    directory = tmp_path_factory.mktemp("program")
    run = subprocess.run([program], input="".join(a + "\r\n" for a in ANSWERS).encode(), cwd=directory,
                         capture_output=True)
    assert run.returncode == 0, run.stderr
    return directory / "NIWZBIOR.WYN"


def test_the_blocks_parameters_and_profile(results):
    blocks = niwelak.read_results(results)
    assert len(blocks) == 1
    b = blocks[0]
    p = b["parameters"]
    assert (b["index"], p["NSPL"], p["IST"], p["IFILTR"], p["NRKOD"], p["NX"], p["NY"]) == (1, 1024, 0, 1, 6, 1024, 2)
    assert p["H"] == pytest.approx(0.1, rel=1e-7) and p["SLA"] == pytest.approx(0.1, rel=1e-7)
    assert p["WE"] == pytest.approx(2.18, rel=1e-6) and p["GWM0"] == pytest.approx(6e-6, rel=1e-6)
    z, x = b["z"], b["x"]
    assert z.shape == x.shape == (1024,) and b["spline"].shape == (1024, 4)
    np.testing.assert_allclose(x, np.arange(1024) * p["H"], rtol=1e-6, atol=1e-6)
    # The spline S(t) = AK t^3 + BK t^2 + CK t + DK of interval K starts at
    # height K and ends at height K + 1 (the profile closing on its first).
    ak, bk, ck, dk = b["spline"].T
    h = p["H"]
    np.testing.assert_allclose(dk, z, rtol=0, atol=1e-6 * np.abs(z).max())
    np.testing.assert_allclose(ak * h**3 + bk * h**2 + ck * h + dk, np.roll(z, -1), rtol=0, atol=1e-5 * np.abs(z).max())
    # The printed statistics of the printed heights.
    assert p["mean"] == pytest.approx(z.mean(), abs=1e-6 * np.abs(z).max())
    assert p["standard_deviation"] == pytest.approx(z.std(), rel=1e-4)
    assert (p["minimum"], p["maximum"]) == pytest.approx((z.min(), z.max()), rel=1e-6)
    assert b["unreadable"] == []


def test_check_and_read_roads_take_the_same_file(results):
    (checked,) = niwelak.check(results)
    assert checked["holds"] and checked["amplitudes"] == "fixed"
    assert all(c["holds"] for c in checked["checks"])
    (profile,) = niwelak.read_roads(str(results))
    assert profile["name"] == "block 1" and profile["periodic"] is True
    assert np.array_equal(profile["heights"], niwelak.read_results(results)[0]["z"])


def test_a_file_that_is_not_a_results_file_is_refused_with_its_line(results, tmp_path):
    text = results.read_bytes().split(b"\r\n")
    text[2] = b"  not a spline line"
    bad = tmp_path / "bad.wyn"
    bad.write_bytes(b"\r\n".join(text))
    with pytest.raises(OSError, match=r"bad\.wyn:3: "):
        niwelak.read_results(bad)
    with pytest.raises(OSError, match="No such file or directory"):
        niwelak.read_results(tmp_path / "missing.wyn")
    with pytest.raises(OSError, match="is a directory"):
        niwelak.read_results(tmp_path)
