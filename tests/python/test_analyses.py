"""Behaviours of the analyses fixed by their definitions.  Welch's estimate
of the module (and of `niwelak-tool psd --method welch`, which runs the
same code) against scipy's, computed here for the same fixed heights:
periodic Hann segments overlapping by half, each segment's mean taken out,
one-sided density.  scipy's is per cycle per metre; the module's G per
radian per metre is that over 2 pi.  And a block of a results file whose
step reads 0: left out of the roads, with a note."""
import subprocess
import warnings

import numpy as np
import pytest
import scipy.signal
import scipy.stats

import niwelak

STEP = 0.1


def hann_half_overlap_dof(segments):
    """nu = 2K / (1 + 2 c^2 (1 - 1/K)): c = 1/6 is the correlation of two
    periodic Hann windows half a window apart (sum w(j) w(j + L/2) = L/16
    against sum w(j)^2 = 3L/8); segments further apart do not overlap."""
    c = 1.0 / 6.0
    return 2.0 * segments / (1.0 + 2.0 * c * c * (1.0 - 1.0 / segments))


def test_the_dof_formula_gives_the_documented_figure():
    assert hann_half_overlap_dof(15) == pytest.approx(28.52, abs=0.005)


@pytest.mark.parametrize(
    "points, window_length, segment_points",
    [
        (1024, None, 128),  # the default: the even number of points at most an eighth of the profile
        (1000, 12.4, 124),  # a tail shorter than half a segment is left out
        (4096, 51.2, 512),
    ],
)
@pytest.mark.parametrize("offset", [0.0, 7.5])
def test_welch_is_scipys_and_its_interval_has_the_overlap_dof(points, window_length, segment_points, offset):
    rng = np.random.default_rng(2027)
    # Heights with a slope and a constant: the slope is kept as both
    # estimates keep it, the constant taken out with each segment's mean.
    z = rng.normal(scale=0.01, size=points) + 1e-5 * np.arange(points) + offset
    estimate = niwelak.psd(z, STEP, method="welch", window_length=window_length)
    hop = segment_points // 2
    segments = (points - segment_points) // hop + 1
    assert estimate["segment_points"] == segment_points
    assert estimate["segments"] == segments

    f, pxx = scipy.signal.welch(z, fs=1 / STEP, window="hann", nperseg=segment_points, noverlap=hop,
                                detrend="constant", scaling="density", return_onesided=True)
    # The module leaves out the mean line and the real highest line.
    lines = slice(1, segment_points // 2)
    np.testing.assert_allclose(estimate["n"], f[lines], rtol=1e-12)
    np.testing.assert_allclose(estimate["Gd"], pxx[lines], rtol=1e-9)
    np.testing.assert_allclose(estimate["G"], pxx[lines] / (2 * np.pi), rtol=1e-9)

    nu = hann_half_overlap_dof(segments)
    np.testing.assert_allclose(estimate["dof"], nu, rtol=1e-12)
    # The interval of chi-square with nu degrees of freedom.
    tail = (1 - estimate["confidence"]) / 2
    np.testing.assert_allclose(estimate["G_low"], estimate["G"] * nu / scipy.stats.chi2.isf(tail, nu), rtol=1e-6)
    np.testing.assert_allclose(estimate["G_high"], estimate["G"] * nu / scipy.stats.chi2.ppf(tail, nu), rtol=1e-6)


# Two passes of the program: catalogue 1 code 6 with the tyre filter, then
# the ISO-style code 33 without it.
TWO_PASSES = ["0", "1", "1", "0.1", "1", "0", "0", "1", "6", "0", "0", "0", "0",
              "0", "0", "1", "0", "0", "2", "33", "0", "0", "0", "1"]


def test_a_block_whose_step_reads_zero_is_left_out_with_a_note(program, tmp_path):
    run = subprocess.run([program], input="".join(a + "\r\n" for a in TWO_PASSES).encode(), cwd=tmp_path,
                         capture_output=True)
    assert run.returncode == 0, run.stderr
    lines = (tmp_path / "NIWZBIOR.WYN").read_bytes().split(b"\r\n")
    # The first line of block 1 is X1, NSPL and H: H printed as 0, its width kept.
    head, h = lines[0].rsplit(b" ", 1)
    assert float(h) == pytest.approx(0.1, rel=1e-7)
    lines[0] = head + b" " + h.translate(bytes.maketrans(b"123456789", b"000000000"))
    edited = tmp_path / "zero_step.wyn"
    edited.write_bytes(b"\r\n".join(lines))

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        profiles = niwelak.read_roads(str(edited))
    notes = [str(w.message) for w in caught if issubclass(w.category, niwelak.NoteWarning)]
    assert notes == [f"{edited}: block 1: the step H on line 1 is not a positive number; it is left out"]
    (profile,) = profiles
    assert profile["block"] == 2 and profile["step"] == pytest.approx(0.1, rel=1e-7)
    blocks = niwelak.read_results(edited)
    assert blocks[0]["parameters"]["H"] == 0.0
    assert np.array_equal(profile["heights"], blocks[1]["z"])
