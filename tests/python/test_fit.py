"""The coherence estimate and the fit in the module.  The magnitude-squared
coherence against scipy.signal.coherence on the same heights (the same
periodic Hann segments overlapping by half, each segment's mean taken out);
its per-line interval over many pairs of known constant coherence; a fit
read from a file against the fit of the same heights given as an array; and
generate(fit=...) making the roads the fit describes, recording the fit."""
import numpy as np
import pytest
import scipy.signal
import scipy.stats

import niwelak

STEP = 0.1


def correlated_pair(rng, points, msc):
    """Two white series whose magnitude-squared coherence is `msc` at every
    frequency."""
    rho = np.sqrt(msc)
    x = rng.standard_normal(points)
    return x, rho * x + np.sqrt(1.0 - msc) * rng.standard_normal(points)


@pytest.mark.parametrize(
    "points, window_length, segment_points",
    [
        (1024, None, 128),  # the default: an eighth of the profile
        (1000, 12.4, 124),  # a tail shorter than half a segment is left out
        (4096, 51.2, 512),
    ],
)
def test_msc_is_scipys_on_the_same_segments_and_window(points, window_length, segment_points):
    rng = np.random.default_rng(points)
    # A road-like pair: a shared random walk plus each track's own noise,
    # so the coherence falls with frequency.
    common = np.cumsum(rng.standard_normal(points)) * 1e-3
    a = common + 2e-3 * rng.standard_normal(points)
    b = common + 2e-3 * rng.standard_normal(points)
    for differenced, (x, y) in ((False, (a, b)), (True, (np.diff(a), np.diff(b)))):
        c = niwelak.coherence(a, b, STEP, 0.7, window_length=window_length, differenced=differenced)
        assert c["segment_points"] == segment_points
        f, expected = scipy.signal.coherence(x, y, fs=1.0 / STEP, window="hann", nperseg=segment_points,
                                             noverlap=segment_points // 2, detrend="constant")
        np.testing.assert_allclose(c["omega"], 2 * np.pi * f[1:segment_points // 2], rtol=1e-12)
        np.testing.assert_allclose(c["msc"], expected[1:segment_points // 2], rtol=1e-9, atol=1e-12)


def test_msc_interval_covers_a_known_coherence_at_fishers_rate():
    # Fisher's z for 14.3 looks (15 segments of 128 points at half overlap)
    # covers some 94.5 %; counted on every other line (neighbours share the
    # window's leakage), 300 pairs at each of three coherences give some
    # 58000 nearly independent lines.  An interval that counted the
    # segments twice (half-width / sqrt 2) covers about 83 % and fails.
    rng = np.random.default_rng(22)
    covered = narrow = total = 0
    for msc in (0.3, 0.6, 0.9):
        for _ in range(300):
            x, y = correlated_pair(rng, 2048, msc)
            c = niwelak.coherence(x, y, STEP, 0.7, differenced=False)
            assert c["looks"] == pytest.approx(15 ** 2 / (15 + 2 * 14 / 36))
            every_other = slice(0, None, 2)
            low, high = c["msc_low"][every_other], c["msc_high"][every_other]
            covered += np.sum((low <= msc) & (msc <= high))
            z = np.arctanh(np.sqrt(c["msc"][every_other]))
            half = scipy.stats.norm.ppf(0.975) / np.sqrt(2 * (2 * c["looks"]) - 2)
            narrow += np.sum((np.tanh(np.maximum(z - half, 0)) ** 2 <= msc) & (msc <= np.tanh(z + half) ** 2))
            total += low.size
    assert 0.935 <= covered / total <= 0.96
    assert narrow / total < 0.9


def test_wko_fit_recovers_the_model_of_white_pairs_and_roads():
    # Independent tracks: WKO beyond any finite figure (MSC 0) is a fit at
    # the top of the scan; a generated road's WKO lies in its interval.
    road = niwelak.generate(iso8608="C", points=8192, coherence=0.3, seed=4)
    c = niwelak.coherence(road[0, 0], road[0, 1], STEP, 0.7)
    assert c["wko"]["low"] <= 0.3 <= c["wko"]["high"]
    np.testing.assert_allclose(c["msc_model"], np.exp(-2 * c["wko"]["value"] * 0.7 * c["omega"]))


def test_a_fit_gives_each_tracks_kurtosis_as_scipy_computes_it():
    # scipy's (biased, Fisher) kurtosis of the same heights; the interval
    # of a Laplace road of kurtosis 8 lies above 0, a Gaussian road's holds
    # it.
    for kurtosis in (3.0, 8.0):
        road = niwelak.generate(iso8608="C", points=65536, tracks=2, seed=21, kurtosis=kurtosis,
                                variance_hold=20.0 if kurtosis > 3 else 0.0)
        fit = niwelak.fit(road[0], STEP, spacing=0.7, periodic=True)
        for t, track in enumerate(fit.tracks):
            k = track["kurtosis"]
            assert k["excess"] == pytest.approx(scipy.stats.kurtosis(road[0, t]), rel=1e-10, abs=1e-12)
            assert k["low"] < k["excess"] < k["high"]
            assert (k["low"] > 0.0) if kurtosis > 3 else (k["low"] < 0.0 < k["high"])
        assert fit.pooled["kurtosis"] is None


def test_a_files_fit_is_the_fit_of_its_heights_with_what_the_file_records(tmp_path):
    road = niwelak.generate_road(iso8608="D", points=4096, tracks=3, track_spacing=0.5, seed=8, tyre=0.1)
    path = tmp_path / "road.npy"
    niwelak.write_npy(path, road)
    from_file = niwelak.fit(path)
    from_array = niwelak.fit(road.heights[0], STEP, positions=list(road.lateral_positions), band=(0.1, 100.0),
                             tyre=0.1, periodic=True)
    assert from_file.saved == from_array.saved
    for a, b in zip(from_file.tracks, from_array.tracks):
        assert a["waviness"] == b["waviness"]
    assert len(from_file.pairs) == 3  # every pair of three tracks
    assert from_file.saved["tracks"] == 3 and from_file.saved["track_spacing"] == pytest.approx(0.5)
    assert from_file.saved["band"] == (0.1, 100.0) and from_file.saved["tyre"] == 0.1


def test_generate_from_a_fit_makes_its_roads_and_records_it(tmp_path):
    road = niwelak.generate(level=5e-4, we=1.6, we_above=2.7, points=4096, coherence=0.4, seed=2)
    f = niwelak.fit(road[0], STEP, spacing=0.7, band=(0.1, 100.0), periodic=True)
    assert f.saved["we_above"] is not None
    made = niwelak.generate_road(fit=f, seed=5, realizations=2)
    assert made.heights.shape == (2, 2, 4096)
    assert made.options["step"] == STEP
    # The same roads as from the fit's own keyword arguments.
    np.testing.assert_array_equal(made.heights, niwelak.generate(**f.options(), seed=5, realizations=2))
    path = tmp_path / "fit.json"
    f.save(path)
    again = niwelak.generate(fit=path, seed=5, realizations=2)
    np.testing.assert_array_equal(made.heights, again)
    csv = tmp_path / "made.csv"
    niwelak.write_csv(csv, made)
    comments = [line for line in csv.read_text().splitlines() if line.startswith("# ")]
    assert any(line.startswith("# we_above_n0: ") for line in comments)
    assert any(line.startswith("# fit.gd_n0_m3: ") for line in comments)


def test_fit_errors(tmp_path):
    one = niwelak.generate(iso8608="C", tracks=1, seed=1)
    f = niwelak.fit(one[0], STEP)
    assert f.wko is None and f.pooled is None and f.pairs == []
    with pytest.raises(ValueError, match="lateral positions"):
        niwelak.fit(niwelak.generate(iso8608="C", seed=1)[0], STEP)
    with pytest.raises(ValueError, match="too short"):
        niwelak.fit(one[0, 0, :6], STEP, periodic=True)
    with pytest.raises(ValueError, match="no line of the periodogram"):
        niwelak.fit(one[0, 0, :6], STEP)
    not_fit = tmp_path / "not.json"
    not_fit.write_text('{"kind": "something else"}\n')
    with pytest.raises(ValueError, match="not a fit"):
        niwelak.load_fit(not_fit)
    with pytest.raises(ValueError, match="takes no iso8608"):
        niwelak.generate(fit=f, iso8608="C")
    with pytest.raises(ValueError, match="none of tracks"):
        niwelak.generate(fit=f, tracks=3)


def reference_wko(a, b, dy, c, confidence=0.95):
    """WKO of two tracks recomputed from the lines `c` reports, with scipy:
    the maximum of the lines' likelihood under the exact law of an MSC of
    n looks, p(c) = (n - 1) (1 - g)^n (1 - c)^(n - 2) 2F1(n, n; 1; g c),
    whose true MSC g is the model's coherence exp(-WKO dy OMEGA) averaged
    over the Hann window's response |W|^2 times the tracks' spectrum (a
    power law fitted to scipy's Welch estimate of their slopes), squared;
    less its first-order (Cox and Snell) bias from quadratures of the
    law's derivatives in g (through those of 2F1); within the
    likelihood-ratio interval."""
    import scipy.integrate
    import scipy.optimize
    import scipy.special

    L, n = c["segment_points"], c["looks"]
    line = 2 * np.pi / (L * STEP)
    k = np.arange(1, L // 2)
    fitted = c["fitted"]
    welch = [scipy.signal.welch(np.diff(x), window="hann", nperseg=L, noverlap=L // 2, detrend="constant")[1]
             for x in (a, b)]
    tilt = np.polyfit(np.log(k[fitted]), np.log((welch[0] + welch[1])[1:L // 2][fitted]), 1)[0]
    # The response finer and wider than the library samples it.
    nu = line * np.arange(-8 * 32, 8 * 32 + 1) / 32
    window = scipy.signal.get_window("hann", L)
    response = np.abs(np.exp(-1j * np.outer(nu * STEP, np.arange(L))) @ window) ** 2
    omega = c["omega"][fitted]
    msc = c["msc"][fitted]
    weights = []
    for w in omega:
        at = w + nu
        x = np.where(at > 0, response * (np.maximum(at, 1e-300) / w) ** tilt, 0.0)
        weights.append(x / x.sum())
    weights = np.array(weights)

    def g(wko):
        mean = weights @ np.exp(-wko * dy * nu)
        return np.minimum((mean * np.exp(-wko * dy * omega)) ** 2, 1 - 1e-15)

    def log_p(x, gg):
        return (np.log(n - 1) + n * np.log1p(-gg) + (n - 2) * np.log1p(-x) +
                np.log(scipy.special.hyp2f1(n, n, 1.0, gg * x)))

    def ll(wko):
        return float(np.sum(log_p(msc, g(wko))))

    grid = np.exp(np.linspace(np.log(1e-4), np.log(1e2), 200))
    at = int(np.argmax([ll(w) for w in grid]))
    best = scipy.optimize.minimize_scalar(lambda w: -ll(w), bounds=(grid[max(at - 1, 0)], grid[at + 1]),
                                          method="bounded", options={"xatol": 1e-10}).x
    drop = ll(best) - 0.5 * scipy.stats.chi2.ppf(confidence, 1)
    low = scipy.optimize.brentq(lambda w: ll(w) - drop, 1e-9, best, xtol=1e-12) if ll(1e-9) < drop else 0.0
    # The first fall below `drop` above the maximum (far out, where even
    # the lowest lines lose their coherence, the likelihood may rise again).
    above = best * np.exp(np.linspace(0.0, np.log(1e3 / best), 500))
    first = next(w for w in above if ll(w) < drop)
    high = scipy.optimize.brentq(lambda w: ll(w) - drop, best, first, xtol=1e-12)

    # Cox and Snell: b = (E[l' l''] + E[l''']/2) / I^2, with l = sum of ln p(c | g(WKO)).
    h = 1e-6 * best
    g0, gu, gd = g(best), g(best + h), g(best - h)
    g1, g2 = (gu - gd) / (2 * h), (gu - 2 * g0 + gd) / h ** 2
    information = numerator = 0.0
    for j in range(len(omega)):
        def derivatives(x, gg=g0[j]):
            # d/dz 2F1(a, b; c; z) = a b / c 2F1(a + 1, b + 1; c + 1; z).
            z = gg * x
            f0 = scipy.special.hyp2f1(n, n, 1.0, z)
            f1 = n * n * scipy.special.hyp2f1(n + 1, n + 1, 2.0, z) / f0
            f2 = n * n * (n + 1) ** 2 / 2 * scipy.special.hyp2f1(n + 2, n + 2, 3.0, z) / f0
            return -n / (1 - gg) + x * f1, -n / (1 - gg) ** 2 + x * x * (f2 - f1 * f1)

        def expectation(f):
            # In panels that narrow towards MSC 1, where a coherent line puts its mass.
            edges = 1.0 - 0.5 ** np.arange(0, 31)
            return sum(scipy.integrate.quad(lambda x: np.exp(log_p(x, g0[j])) * f(*derivatives(x)), lo, hi)[0]
                       for lo, hi in zip(edges[:-1], edges[1:]))

        i = expectation(lambda d1, d2: d1 * d1)
        ddi = (expectation(lambda d1, d2: d1 * d2), expectation(lambda d1, d2: d1 ** 3))
        # E[l' l''] = g'^3 m + g' g'' i, E[l'''] = g'^3 E[L_ggg] - 3 g' g'' i, E[L_ggg] = -3 m - s.
        m, s = ddi
        information += g1[j] ** 2 * i
        numerator += g1[j] ** 3 * m + g1[j] * g2[j] * i + 0.5 * (g1[j] ** 3 * (-3 * m - s) - 3 * g1[j] * g2[j] * i)
    value = min(max(best - numerator / information ** 2, low), high)
    return value, low, high


@pytest.mark.parametrize(
    "we, coherence, points, seed",
    [
        (2.6, 0.5, 1024, 3),  # 102.4 m: WKO rests on the first few lines
        (2.0, 0.2, 2048, 8),
    ],
)
def test_wko_is_the_bias_corrected_maximum_of_the_lines_likelihood(we, coherence, points, seed):
    road = niwelak.generate(level=1e-4, we=we, points=points, coherence=coherence, seed=seed)
    c = niwelak.coherence(road[0, 0], road[0, 1], STEP, 0.7)
    value, low, high = reference_wko(road[0, 0], road[0, 1], 0.7, c)
    # The likelihood-ratio interval is not Wald's: it leans towards high WKO.
    assert high - value > value - low
    np.testing.assert_allclose([c["wko"]["value"], c["wko"]["low"], c["wko"]["high"]], [value, low, high],
                               rtol=2e-3)


def test_a_fit_is_saved_by_the_tools_rules_for_a_path(tmp_path, capfd, monkeypatch):
    # "-" is standard output, not a file of that name; a file is replaced
    # whole, and a directory is refused with the file untouched beside it.
    f = niwelak.fit(niwelak.generate(iso8608="C", points=2048, seed=3)[0], STEP, spacing=0.7, periodic=True)
    monkeypatch.chdir(tmp_path)
    f.save("-")
    out = capfd.readouterr().out
    assert out == f.json and not (tmp_path / "-").exists()
    path = tmp_path / "fit.json"
    path.write_text("old")
    f.save(path)
    assert path.read_text() == f.json
    with pytest.raises(OSError):
        f.save(tmp_path)
    assert path.read_text() == f.json
