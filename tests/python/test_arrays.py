"""How the module hands arrays over: generate() views the library's own
buffer, profiles are read where they lie, and what comes out has the
shapes the functions promise."""
import threading
import warnings

import numpy as np
import pytest

import niwelak


def test_generate_views_the_librarys_buffer():
    heights = niwelak.generate(iso8608="C", points=1000, tracks=3, realizations=2, seed=1)
    assert heights.shape == (2, 3, 1000)
    assert not heights.flags["OWNDATA"] and heights.flags["WRITEABLE"]
    assert type(heights.base).__name__ == "PyCapsule"
    # Each track's points are contiguous; tracks lie a padded stride apart.
    assert heights.strides[2] == 8 and heights.strides[1] >= 8 * 1000
    heights[0, 0, 0] = 1.0  # the caller's own copy of the road
    road = niwelak.generate_road(iso8608="C", points=1000, tracks=3, seed=1)
    view = road.heights
    assert not view.flags["WRITEABLE"]
    assert np.shares_memory(view, road.heights)
    with pytest.raises(ValueError):
        view[0, 0, 0] = 1.0
    assert road.heights[0, 0, 0] != 1.0


def test_the_array_outlives_the_road_it_came_from():
    view = niwelak.generate_road(iso8608="C", points=4096, seed=3).heights
    again = niwelak.generate(iso8608="C", points=4096, seed=3)
    assert np.array_equal(view, again)


def test_road_says_what_it_was_made_of():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        road = niwelak.generate_road(road_class=6, points=1001, lead_in=5.05, seed=8)
    notes = [str(w.message) for w in caught if issubclass(w.category, niwelak.NoteWarning)]
    assert any("rounded up from 1001" in n for n in notes) and any("lead-in lengthened" in n for n in notes)
    assert road.notes == notes
    assert road.seed == 8 and road.options["road_class"] == 6 and road.options["label"] == "catalogue code 6"
    assert road.options["stream"] == "philox"
    assert road.lead_in_points == 51 and road.points == 51 + road.road_points
    assert road.x[0] == pytest.approx(-5.1) and road.x[51] == 0.0
    np.testing.assert_allclose(road.lateral_positions, [-0.35, 0.35])
    assert np.all(road.heights[0, :, 0] == 0.0)  # the lead-in starts level


def test_a_drawn_seed_is_told_and_repeats_the_road():
    road = niwelak.generate_road(iso8608="C", points=512)
    assert np.array_equal(niwelak.generate(iso8608="C", points=512, seed=road.seed), road.heights)


def test_profiles_of_any_layout_give_the_same_figures():
    heights = niwelak.generate(iso8608="D", points=4096, tracks=2, realizations=3, seed=2)
    whole = niwelak.iri(heights, 0.1)
    assert whole.shape == (3, 2)
    for r in range(3):
        for t in range(2):
            assert whole[r, t] == niwelak.iri(heights[r, t], 0.1)
    z = heights[1, 1]
    strided = np.repeat(z, 2)[::2]          # not contiguous
    single = z.astype(np.float32)           # another type: converted
    assert niwelak.iri(strided, 0.1) == whole[1, 1]
    assert niwelak.iri(single, 0.1) == pytest.approx(whole[1, 1], rel=1e-5)
    assert niwelak.iso8608(strided, 0.1) == niwelak.iso8608(z, 0.1)
    assert niwelak.iri(list(z), 0.1) == whole[1, 1]


def test_psd_iso_and_iri_segments_have_their_shapes():
    z = niwelak.generate(iso8608="C", points=8192, tracks=1, seed=6)[0, 0]
    # As a road that repeats: its plain periodogram's lines hold its
    # variance exactly.
    p = niwelak.psd(z, 0.1, periodic=True)
    assert p["method"] == "bands" and p["sampled"]
    np.testing.assert_allclose(p["Gd"], 2 * np.pi * p["G"])
    np.testing.assert_allclose(p["n"], p["omega"] / (2 * np.pi))
    assert np.all(p["Gd_low"] < p["Gd"]) and np.all(p["Gd"] < p["Gd_high"])
    # Parseval: the rows hold the profile's variance, but the real highest line's.
    assert p["variance"].sum() == pytest.approx(z.var(), rel=1e-3)
    w = niwelak.psd(z, 0.1, method="welch", window_length=51.2)
    assert w["segment_points"] == 512 and w["segments"] == 31
    s = niwelak.iri_segments(z, 0.1, 100.0)
    assert len(s["from"]) == 9 and s["to"][-1] == pytest.approx(819.1)
    assert s["whole"] == niwelak.iri(z, 0.1)


def test_excite_drives_over_the_points_and_the_rear_follows():
    road = niwelak.generate_road(iso8608="C", points=2048, tracks=2, seed=9)
    e = niwelak.excite(road, 20.0, rate=200.0, wheelbase=2.5)
    assert e["front_z"].shape == e["rear_dzdt"].shape == (2, 2048) and e["t"].shape == (2048,)
    np.testing.assert_allclose(e["t"], np.arange(2048) / 200.0)
    np.testing.assert_allclose(e["front_z"], road.heights[0], rtol=0, atol=1e-14)
    assert e["delay_samples"] == 25.0
    assert np.array_equal(e["rear_z"][:, 25:], e["front_z"][:, :-25])
    assert np.array_equal(e["rear_dzdt"][:, 25:], e["front_dzdt"][:, :-25])
    # An array of the same heights, said to repeat, is the same road.
    same = niwelak.excite(road.heights[0], 20.0, step=0.1, rate=200.0, wheelbase=2.5, periodic=True)
    assert np.array_equal(same["front_z"], e["front_z"])


def test_classes_and_the_deviation_agree():
    rows = niwelak.classes(tyre=0.0)
    assert [r["code"] for r in rows][-8:] == list("ABCDEFGH")
    c = next(r for r in rows if r["code"] == "C")
    assert c["sigma"] == niwelak.road_deviation(iso8608="C")
    assert c["iso8608"] == "C" and c["level"] == pytest.approx(256e-6)
    assert niwelak.iso8608_class(c["level"]) == "C"


def test_the_stream_is_chosen_by_name_and_makes_the_road_again():
    philox = niwelak.generate_road(iso8608="C", points=2048, seed=3)
    twister = niwelak.generate_road(iso8608="C", points=2048, seed=3, stream="mt19937")
    assert twister.options["stream"] == "mt19937"
    assert not np.array_equal(philox.heights, twister.heights)
    # The stream a road's options name makes it again.
    for road in (philox, twister):
        again = niwelak.generate(iso8608="C", points=2048, seed=road.seed, stream=road.options["stream"])
        np.testing.assert_array_equal(again, road.heights)
    with pytest.raises(ValueError, match="stream takes 'philox' or 'mt19937', not 'pcg'"):
        niwelak.generate(iso8608="C", seed=1, stream="pcg")
    with pytest.raises(TypeError, match="stream"):
        niwelak.generate(iso8608="C", seed=1, stream=1)
