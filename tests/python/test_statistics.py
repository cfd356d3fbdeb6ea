"""Statistics of generated roads against what their options fix, each test
at a stated risk: the chance that a generator drawing as its options say
fails it, for seeds chosen in advance (here the same every run)."""
import numpy as np
import pytest
import scipy.signal
import scipy.stats

import niwelak

RISK = 1e-4
# Every statistical property holds for each random stream.
STREAMS = ["philox", "mt19937"]


def binomial_upper(n, p, risk):
    """The largest count of n trials of chance p exceeded with chance at most risk."""
    return int(scipy.stats.binom.isf(risk, n, p))


@pytest.mark.parametrize("letter", list("ABCDEFGH"))
@pytest.mark.parametrize("stream", STREAMS)
def test_iso_level_covers_the_class_level(letter, stream):
    # The class's own level: the geometric mean of its limits.
    index = "ABCDEFGH".index(letter)
    truth = 16e-6 * 4.0**index
    # Seeds of its own for each letter: the classes differ only in scale,
    # so the same seed would give every letter the same road, scaled.
    seeds = range(100 + 40 * index, 140 + 40 * index)
    estimates, missed = [], 0
    for seed in seeds:
        z = niwelak.generate(iso8608=letter, points=8192, tracks=1, seed=seed, stream=stream)[0, 0]
        level = niwelak.iso8608(z, 0.1, band=(0.1, 100.0), periodic=True)
        estimates.append(level["Gd_n0"])
        missed += not (level["Gd_n0_low"] <= truth <= level["Gd_n0_high"])
        # A class centre lies a factor 2 from either limit; the interval of
        # some 4000 lines spans a few per cent: the letter is certain.
        assert level["class"] == letter
    assert missed <= binomial_upper(len(seeds), 1 - level["confidence"], RISK)
    # The mean estimate, unbiased, within 4.5 of its standard errors.
    estimates = np.array(estimates)
    assert abs(estimates.mean() - truth) < 4.5 * estimates.std(ddof=1) / np.sqrt(len(estimates))


@pytest.mark.parametrize("stream", STREAMS)
def test_coherence_between_tracks_is_the_models(stream):
    wko, dy, step = 0.2, 0.7, 0.1
    heights = niwelak.generate(iso8608="C", points=2**16, tracks=2, track_spacing=dy, coherence=wko,
                               realizations=16, seed=8, stream=stream)
    nperseg = 512
    f, msc = scipy.signal.coherence(heights[:, 0], heights[:, 1], fs=1 / step, nperseg=nperseg, axis=-1)
    # Cross and auto spectra averaged over every realization, so that the
    # estimate's bias (1 - C)^2 / K is negligible.
    _, pxy = scipy.signal.csd(heights[:, 0], heights[:, 1], fs=1 / step, nperseg=nperseg, axis=-1)
    _, pxx = scipy.signal.welch(heights[:, 0], fs=1 / step, nperseg=nperseg, axis=-1)
    _, pyy = scipy.signal.welch(heights[:, 1], fs=1 / step, nperseg=nperseg, axis=-1)
    estimate = np.abs(pxy.mean(0)) ** 2 / (pxx.mean(0) * pyy.mean(0))
    omega = 2 * np.pi * f
    model = np.exp(-2 * wko * dy * omega)   # magnitude-squared: the square of exp(-WKO dy OMEGA)
    inside = (omega > 2 * np.pi / 20) & (omega < 2 * np.pi / 0.5)
    # Hann segments overlapping by half: about 2 K / 1.06 independent ones.
    segments = heights.shape[0] * (2 * heights.shape[-1] // nperseg - 1) / 1.06
    sigma = np.sqrt(2 * model) * (1 - model) / np.sqrt(segments)
    z = np.abs(estimate[inside] - model[inside]) / (sigma[inside] + 1e-3)
    # Every frequency within the two-sided normal quantile of RISK / their number.
    assert z.max() < scipy.stats.norm.isf(RISK / (2 * inside.sum()))
    # scipy's own estimator of one realization agrees where it is sharp.
    assert np.allclose(msc[:, inside].mean(0), model[inside], atol=0.05)


@pytest.mark.parametrize("stream", STREAMS)
def test_heights_are_gaussian_with_the_band_variance(stream):
    # One height per realization: the realizations are independent, the
    # points of one road are not.
    sigma = niwelak.road_deviation(iso8608="C", band=(0.1, 100.0), step=0.1)
    heights = niwelak.generate(iso8608="C", points=1024, tracks=1, realizations=3000, seed=12, stream=stream)
    for point in (0, 517):
        sample = heights[:, 0, point] / sigma
        assert scipy.stats.kstest(sample, "norm").pvalue > RISK
        assert scipy.stats.normaltest(sample).pvalue > RISK
        # (n - 1) s^2 / sigma^2 is chi-square with n - 1 degrees of freedom.
        n = sample.size
        statistic = (n - 1) * sample.var(ddof=1)
        p = 2 * min(scipy.stats.chi2.cdf(statistic, n - 1), scipy.stats.chi2.sf(statistic, n - 1))
        assert p > RISK


@pytest.mark.parametrize("stream", STREAMS)
def test_tracks_at_no_distance_are_one_road(stream):
    heights = niwelak.generate(iso8608="C", points=1024, tracks=3, track_spacing=0.0, seed=4, stream=stream)
    assert np.array_equal(heights[0, 0], heights[0, 1]) and np.array_equal(heights[0, 0], heights[0, 2])


@pytest.mark.parametrize("stream", STREAMS)
def test_kurtosis_is_scipys_and_laplace_roads_have_their_target(stream):
    # The excess is scipy's own (biased) sample excess kurtosis of the heights.
    z = niwelak.generate(iso8608="C", points=8192, tracks=1, seed=31, kurtosis=6.0, variance_hold=20.0,
                         step=0.5, band=(1.0, 100.0), realizations=120, stream=stream)[:, 0, :]
    k = niwelak.kurtosis(z[0])
    assert k["excess"] == pytest.approx(scipy.stats.kurtosis(z[0], fisher=True, bias=True), rel=1e-9, abs=1e-12)
    assert k["low"] < k["excess"] < k["high"]
    # Pooled over the realizations (independent roads), the ratio of mean
    # fourth to squared mean second power is K = 6 within five standard
    # errors from the delta method.
    m2, m4 = (z**2).mean(axis=1), (z**4).mean(axis=1)
    mu2, mu4 = m2.mean(), m4.mean()
    cov = np.cov(np.vstack([m2, m4]))
    grad = np.array([-2 * mu4 / mu2**3, 1 / mu2**2])
    se = np.sqrt(grad @ cov @ grad / len(m2))
    assert abs(mu4 / mu2**2 - 6.0) < 5 * se
    with pytest.raises(ValueError, match="kurtosis"):
        niwelak.generate(iso8608="C", kurtosis=2.0, seed=1)
    with pytest.raises(ValueError, match="at least 4"):
        niwelak.kurtosis(np.zeros(3))


@pytest.mark.parametrize("kurtosis", [4.5, 9.0])
@pytest.mark.parametrize("stream", STREAMS)
def test_laplace_road_keeps_the_iso_level(kurtosis, stream):
    # The local variance has mean 1 and is independent of the noise, so the
    # class level of a Laplace road is its Gaussian road's: the mean
    # estimate over 40 seeds within 4.5 standard errors of the ISO C centre
    # (the seeds' spread gives them: a Laplace road's level varies more).
    truth = 256e-6
    estimates = []
    for seed in range(500, 540):
        z = niwelak.generate(iso8608="C", points=8192, tracks=1, seed=seed, kurtosis=kurtosis,
                             variance_hold=20.0, stream=stream)[0, 0]
        estimates.append(niwelak.iso8608(z, 0.1, band=(0.1, 100.0), periodic=True)["Gd_n0"])
    estimates = np.array(estimates)
    assert abs(estimates.mean() - truth) < 4.5 * estimates.std(ddof=1) / np.sqrt(len(estimates))
    # and the test can tell a level a quarter off
    assert 4.5 * estimates.std(ddof=1) / np.sqrt(len(estimates)) < 0.25 * truth
