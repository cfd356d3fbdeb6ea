"""generate, classes and road_deviation over the whole range of their
spectral options: a road, a table or a ValueError for every value, never a
run without end (which the test's timeout would catch) nor a NaN; and the
deviation through a long tyre's filter against an independent quadrature."""
import math

import numpy as np
import pytest
from scipy.integrate import quad

import niwelak

SIGMA_RANGE = "roads are generated with standard deviations from 1e-140 m to 1e[+]140 m"

GENERATE = {
    "tyre nan": (dict(tyre=math.nan), "SLA must be zero or positive"),
    "tyre inf": (dict(tyre=math.inf), "SLA must be zero or positive"),
    "tyre negative": (dict(tyre=-1.0), "SLA must be zero or positive"),
    "tyre subnormal": (dict(tyre=5e-324), None),
    "tyre 1e-300": (dict(tyre=1e-300), None),
    "tyre 1e6": (dict(tyre=1e6), None),
    "tyre 1e100": (dict(tyre=1e100), None),
    "tyre 1e307": (dict(tyre=1e307), SIGMA_RANGE),
    "tyre largest": (dict(tyre=1.7976931348623157e308), SIGMA_RANGE),
    "band to 1e300 m": (dict(band=(0.1, 1e300)), SIGMA_RANGE),
    "band from a subnormal": (dict(band=(5e-324, 100.0)), None),
    "band crossed": (dict(band=(100.0, 0.1)), "0 < WL < WU"),
    "band nan": (dict(band=(math.nan, 100.0)), "0 < WL < WU"),
    "step nan": (dict(step=math.nan), "step must be a positive number"),
    "step subnormal": (dict(step=5e-324), "no spectral line"),
    "step 1e300": (dict(step=1e300), "no spectral line"),
    "coherence inf": (dict(coherence=math.inf), "WKO must be zero or positive"),
    "coherence 1e300": (dict(coherence=1e300, track_spacing=1e300), None),
    "we beyond 10": (dict(road_class=None, we=1e300, gwm0=1e-5), "WE must be between 0 and 10"),
    "we negative": (dict(road_class=None, we=-1.0, gwm0=1e-5), "WE must be between 0 and 10"),
    "we 10 through a long tyre": (dict(road_class=None, we=10.0, gwm0=1e-5, tyre=1e6), None),
    "gwm0 1e300": (dict(road_class=None, we=2.0, gwm0=1e300), SIGMA_RANGE),
    "gwm0 subnormal": (dict(road_class=None, we=2.0, gwm0=5e-324), SIGMA_RANGE),
    "level 1e300": (dict(road_class=None, level=1e300), SIGMA_RANGE),
}


@pytest.mark.parametrize("options, refusal", GENERATE.values(), ids=GENERATE.keys())
def test_generate_gives_a_road_or_a_refusal(options, refusal):
    arguments = dict(road_class=6, points=1024, seed=1)
    arguments.update(options)
    if refusal is None:
        heights = niwelak.generate(**arguments)
        assert np.isfinite(heights).all()
        assert np.count_nonzero(heights) > 0
    else:
        with pytest.raises(ValueError, match=refusal):
            niwelak.generate(**arguments)


CLASSES = {
    "tyre 1e307": (dict(tyre=1e307), None),
    "tyre subnormal": (dict(tyre=5e-324), None),
    "tyre nan": (dict(tyre=math.nan), "SLA must be zero or positive"),
    "step 1e-300": (dict(step=1e-300), None),
    "band beyond the doubles": (dict(band=(1e-300, 1e300)), "a variance beyond the doubles"),
}


@pytest.mark.parametrize("options, refusal", CLASSES.values(), ids=CLASSES.keys())
def test_classes_gives_a_table_or_a_refusal(options, refusal):
    if refusal is None:
        rows = niwelak.classes(**options)
        assert all(math.isfinite(r["sigma"]) and math.isfinite(r["sigma_filtered"]) for r in rows)
    else:
        with pytest.raises(ValueError, match=refusal):
            niwelak.classes(**options)


DEVIATION = {
    "we beyond 10": (dict(we=1e300, gwm0=1e-5, tyre=0.1), "WE must be between 0 and 10"),
    "we negative": (dict(we=-300, gwm0=1e-5, tyre=1e6), "WE must be between 0 and 10"),
    "widest band": (dict(we=2, gwm0=1e-5, tyre=0.1, band=(5e-324, 1.7e308)), "a variance beyond the doubles"),
    "gwm0 nan": (dict(we=2, gwm0=math.nan), "GWM0 must be a positive"),
    "tyre inf": (dict(we=2, gwm0=1e-5, tyre=math.inf), "SLA must be zero or positive"),
    "subnormal step": (dict(we=2, gwm0=1e-5, tyre=0.1, step=5e-324), None),
    "tyre 1e307": (dict(we=2, gwm0=1e-5, tyre=1e307), None),
}


@pytest.mark.parametrize("options, refusal", DEVIATION.values(), ids=DEVIATION.keys())
def test_road_deviation_gives_a_number_or_a_refusal(options, refusal):
    if refusal is None:
        assert math.isfinite(niwelak.road_deviation(**options))
    else:
        with pytest.raises(ValueError, match=refusal):
            niwelak.road_deviation(**options)


def filtered_variance(we, gwm0, sla, low, high):
    """The integral of GWM0 w^-WE (sin(w SLA) / (w SLA))^2 over [low, high]
    by QUADPACK: ordinary quadrature up to where w SLA = 50, and beyond it
    sin^2 = (1 - cos 2x) / 2, the cosine's integral by the weighted rule for
    oscillating integrands (QAWO)."""
    middle = min(high, 50.0 / sla)
    below = 0.0
    if middle > low:
        below = quad(lambda w: gwm0 * w ** -we * (math.sin(sla * w) / (sla * w)) ** 2, low, middle,
                     limit=2000, epsabs=0, epsrel=1e-13)[0]
    start, p = max(low, middle), we + 2.0
    smooth = (start ** (1 - p) - high ** (1 - p)) / (p - 1)
    oscillating = quad(lambda w: w ** -p, start, high, weight="cos", wvar=2 * sla, limit=5000,
                       epsabs=0, epsrel=1e-13)[0]
    return below + gwm0 / (2 * sla * sla) * (smooth - oscillating)


# A tyre long against the waves of the band: the filter has millions of
# periods in the band (once integrated piece by piece, 3e-5 off for SLA =
# 1e6 m), and for 1e12 m more than any quadrature could follow.
@pytest.mark.filterwarnings("ignore::scipy.integrate.IntegrationWarning")
@pytest.mark.parametrize("sla", [0.1, 30.0, 1e3, 1e6, 1e12])
@pytest.mark.parametrize("we", [0.0, 2.18, 10.0])
def test_deviation_through_a_long_tyre_against_quadpack(sla, we):
    step, band, gwm0 = 0.05, (0.1, 100.0), 1e-5
    sigma = niwelak.road_deviation(we=we, gwm0=gwm0, step=step, band=band, tyre=sla)
    expected = filtered_variance(we, gwm0, sla, 2 * math.pi / band[1], min(2 * math.pi / band[0], math.pi / step))
    # QUADPACK's own rounding reaches 1e-12 at SLA = 1e12 m.
    assert sigma ** 2 == pytest.approx(expected, rel=2e-12)
