"""generate(road=...): a road description given as a dict of the keys of its
file, or as the file itself; checked against Python's own readers of TOML
and JSON and against the events' documented formulas computed in numpy."""
import json
import math
import subprocess
import tomllib

import numpy as np
import pytest

import niwelak

ROAD_TOML = """
seed = 31
stream = "philox"
tracks = 2
track_spacing = 1.2
step = 0.1
transition = 8

[[section]]
length = 70
iso8608 = "C"
band = [0.2, 40]

[[section]]
length = 50
level = 1e-4
we = 2.2
we_above = 1.6
kurtosis = 5

[[event]]
type = "hump"
at = 30.05
length = 3.7
height = 0.06
shape = "sinusoidal"

[[event]]
type = "pothole"
at = 90.05
length = 0.8
depth = 0.04
width = 0.5
centre = -0.6
"""


def test_a_dict_and_its_toml_and_json_files_give_the_same_heights(tmp_path):
    toml_path = tmp_path / "road.toml"
    toml_path.write_text(ROAD_TOML)
    description = tomllib.loads(ROAD_TOML)
    json_path = tmp_path / "road.json"
    json_path.write_text(json.dumps(description, indent=2))
    from_dict = niwelak.generate(road=description)
    assert from_dict.shape == (1, 2, 1201)  # 120 m at 0.1 m: 1201 points
    np.testing.assert_array_equal(niwelak.generate(road=toml_path), from_dict)
    np.testing.assert_array_equal(niwelak.generate(road=str(json_path)), from_dict)
    # numpy's numbers and tuples stand for the numbers and lists they hold.
    numpy_typed = tomllib.loads(ROAD_TOML)
    numpy_typed["tracks"] = np.int64(2)
    numpy_typed["section"][0]["band"] = (np.float64(0.2), 40)
    np.testing.assert_array_equal(niwelak.generate(road=numpy_typed), from_dict)


# Every key the recorded description holds, so that the record reads back
# to this very dict.
COMPLETE = {
    "seed": 12345678901234567890, "stream": "mt19937", "realizations": 2, "tracks": 3, "track_spacing": 0.9, "step": 0.05,
    "lead_in": 10, "blend": 4, "transition": 6,
    "section": [
        {"length": 40, "iso8608": "D", "band": [0.1, 30], "tyre": 0.1, "coherence": 0.3, "kurtosis": 3,
         "variance_hold": 0},
        {"length": 35.5, "transition": 4, "class": 6, "band": [0.1, 30], "tyre": 0, "coherence": 0.2,
         "kurtosis": 4.5, "variance_hold": 12, "target_rms": 0.003},
        {"length": 30, "we": 2.5, "gwm0": 2e-6, "we_above": 1.75, "band": [0.1, 30], "tyre": 0, "coherence": 0.2,
         "kurtosis": 3, "variance_hold": 0},
    ],
    "event": [
        {"type": "cleat", "at": 20.025, "length": 0.2, "height": 0.015, "ramp": 0.05, "centre": 0, "width": 1},
        {"type": "sine", "at": 60.025, "amplitude": 0.004, "wavelength": 1.5, "cycles": 4, "centre": 0},
    ],
}


def test_the_description_a_file_records_loads_with_json_to_the_same_dict(tmp_path):
    road = niwelak.generate_road(road=COMPLETE, command=["make-road"])
    assert road.description == COMPLETE
    path = tmp_path / "road.csv"
    niwelak.write_csv(path, road)
    facts = {}
    for line in path.read_text().splitlines():
        if line.startswith("# ") and ": " in line:
            key, value = line[2:].split(": ", 1)
            facts[key] = value
    assert facts["command"] == "make-road"
    assert json.loads(facts["road_description"]) == COMPLETE
    # The file makes its road again.
    np.testing.assert_array_equal(niwelak.generate(road=path), road.heights)


def test_the_stream_of_a_description_is_its_key_or_stream_beside_it():
    # The key chooses the draws, stream= overrides it; a road of one
    # section drawn from the Mersenne Twister is not the counter stream's.
    one = {"seed": 5, "section": [{"length": 50, "iso8608": "C"}]}
    counter = niwelak.generate_road(road=one)
    twister = niwelak.generate_road(road=dict(one, stream="mt19937"))
    assert counter.description["stream"] == "philox" and twister.description["stream"] == "mt19937"
    assert not np.array_equal(counter.heights, twister.heights)
    np.testing.assert_array_equal(niwelak.generate(road=one, stream="mt19937"), twister.heights)
    np.testing.assert_array_equal(niwelak.generate(road=dict(one, stream="mt19937"), stream="philox"), counter.heights)
    with pytest.raises(ValueError, match="stream"):
        niwelak.generate(road=dict(one, stream="xorshift"))


def test_a_section_of_level_zero_is_flat_as_one_of_gwm0_zero():
    hump = {"type": "hump", "at": 10, "length": 3, "height": 0.05}
    by_level = niwelak.generate(road={"seed": 1, "section": [{"length": 40, "level": 0}], "event": [hump]})
    by_gwm0 = niwelak.generate(road={"seed": 1, "section": [{"length": 40, "we": 2, "gwm0": 0}], "event": [hump]})
    np.testing.assert_array_equal(by_level, by_gwm0)
    x = 0.1 * np.arange(by_level.shape[-1])
    assert np.all(by_level[..., (x < 10) | (x > 13)] == 0.0) and by_level.max() == pytest.approx(0.05)


def test_the_tools_file_of_a_description_is_the_modules(tmp_path, tool):
    toml_path = tmp_path / "road.toml"
    toml_path.write_text(ROAD_TOML)
    out = tmp_path / "tool.npy"
    run = subprocess.run([tool, "generate", "--road", str(toml_path), "--format", "npy", "-o", str(out)],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    np.testing.assert_array_equal(np.load(out), niwelak.generate(road=tomllib.loads(ROAD_TOML)))


# ------------------------------------------------------------ events

def _trapezoid(u, length, ramp):
    return np.minimum(1.0, np.minimum(u / ramp, (length - u) / ramp)) if ramp > 0 else np.ones_like(u)


def _geometry(event, x):
    """The documented height of an event at x (docs/library.md), in numpy."""
    u = x - event["at"]
    kind = event["type"]
    length = event.get("length", 0.0)
    if kind == "sine":
        extent = event["cycles"] * event["wavelength"]
    elif kind == "step":
        extent = math.inf
    else:
        extent = length
    inside = (u >= 0) & (x <= event["at"] + extent)
    shape = event.get("shape")
    if kind == "pothole":
        if shape == "bevelled":
            z = -event["depth"] * _trapezoid(u, length, event["ramp"])
        elif shape == "rounded":
            z = -event["depth"] * (1 - np.cos(2 * np.pi * u / length)) / 2
        else:
            z = np.full_like(u, -event["depth"])
    elif kind == "hump":
        h = event["height"]
        if shape == "flat-top":
            z = h * _trapezoid(u, length, event["ramp"])
        elif shape == "sinusoidal":
            z = h * (1 - np.cos(2 * np.pi * u / length)) / 2
        else:
            c = length / 2
            radius = (c * c + h * h) / (2 * h)
            z = np.sqrt(np.maximum(radius ** 2 - (u - c) ** 2, 0)) - (radius - h)
    elif kind == "joint":
        z = np.full_like(u, -event["depth"])
    elif kind == "step":
        ramp = event.get("ramp", 0.0)
        z = event["height"] * (np.minimum(1.0, u / ramp) if ramp > 0 else np.ones_like(u))
    elif kind == "cleat":
        z = event["height"] * _trapezoid(u, length, event.get("ramp", 0.0))
    elif kind == "sine":
        z = event["amplitude"] * np.sin(2 * np.pi * u / event["wavelength"])
    else:
        f0, f1 = 1 / event["wavelength"], 1 / event["wavelength_end"]
        if event.get("law", "linear") == "linear":
            phase = 2 * np.pi * (f0 * u + (f1 - f0) * u * u / (2 * length))
        else:
            rate = np.log(f1 / f0)
            phase = 2 * np.pi * f0 * length * np.expm1(u * rate / length) / rate
        z = event["amplitude"] * np.sin(phase)
    return np.where(inside, z, 0.0)


# Every type and shape, none of their edges on a point of the grid (x = i
# 0.1), so that which points an event covers does not hang on a rounding.
EVENTS = [
    {"type": "pothole", "at": 5.05, "length": 0.8, "depth": 0.04},
    {"type": "pothole", "at": 10.05, "length": 1.2, "depth": 0.05, "shape": "bevelled", "ramp": 0.3},
    {"type": "pothole", "at": 15.05, "length": 1.0, "depth": 0.03, "shape": "rounded", "width": 0.6, "centre": -0.5},
    {"type": "hump", "at": 20.05, "length": 3.7, "height": 0.075},
    {"type": "hump", "at": 26.05, "length": 4.0, "height": 0.1, "shape": "flat-top", "ramp": 1.2},
    {"type": "hump", "at": 32.05, "length": 3.0, "height": 0.05, "shape": "sinusoidal", "width": 0.4, "centre": 0.5},
    {"type": "joint", "at": 38.05, "length": 0.2, "depth": 0.01},
    {"type": "cleat", "at": 42.05, "length": 0.5, "height": 0.02, "ramp": 0.1},
    {"type": "sine", "at": 45.05, "amplitude": 0.01, "wavelength": 2.0, "cycles": 3},
    {"type": "sweep", "at": 55.05, "length": 20.0, "amplitude": 0.005, "wavelength": 5.0, "wavelength_end": 0.5},
    {"type": "sweep", "at": 77.05, "length": 15.0, "amplitude": 0.004, "wavelength": 4.0, "wavelength_end": 0.4,
     "law": "logarithmic"},
    {"type": "step", "at": 95.05, "height": -0.02, "ramp": 0.5},
]


def test_events_on_a_road_of_level_zero_are_their_geometry_on_the_tracks_they_reach():
    description = {"seed": 3, "tracks": 2, "track_spacing": 1.0, "step": 0.1,
                   "section": [{"length": 100, "we": 2, "gwm0": 0}], "event": EVENTS}
    road = niwelak.generate_road(road=description)
    x = road.x
    lateral = road.lateral_positions
    np.testing.assert_array_equal(lateral, [-0.5, 0.5])
    for track in range(2):
        expected = np.zeros_like(x)
        for event in EVENTS:
            width = event.get("width", math.inf)
            if abs(lateral[track] - event.get("centre", 0.0)) <= width / 2:
                expected += _geometry(event, x)
        # To rounding: the sweeps' phases run to tens of radians, evaluated
        # in another order than here.
        np.testing.assert_allclose(road.heights[0, track], expected, rtol=0, atol=1e-13)
    # The pothole 0.6 m across about v = -0.5 is on the first track alone,
    # the hump 0.4 m across about 0.5 on the second alone.
    rounded = (x > 15.05) & (x < 16.05)
    assert np.all(road.heights[0, 0, rounded] < 0) and np.all(road.heights[0, 1, rounded] == 0)
    hump = (x > 32.05) & (x < 35.05)
    assert np.all(road.heights[0, 1, hump] > 0) and np.all(road.heights[0, 0, hump] == 0)


# ------------------------------------------------------------ the keywords

@pytest.mark.parametrize("keyword", [
    dict(iso8608="C"), dict(road_class=6), dict(level=1e-4), dict(step=0.05), dict(points=512), dict(length=50.0),
    dict(tracks=3), dict(track_spacing=1.0), dict(band=(0.2, 50)), dict(tyre=0.1), dict(coherence=0.3),
    dict(kurtosis=5.0), dict(target_iri=2.0), dict(target_rms=0.01), dict(class_level="random"),
    dict(lead_in=5.0), dict(periodic=False), dict(we_above=1.5),
])
def test_the_roads_own_keywords_are_refused_beside_it(keyword):
    name = next(iter(keyword))
    for function in (niwelak.generate, niwelak.generate_road):
        with pytest.raises(ValueError, match=f"{name}= cannot be given beside it"):
            function(road=tomllib.loads(ROAD_TOML), **keyword)


def test_seed_realizations_jobs_and_progress_beside_it():
    description = tomllib.loads(ROAD_TOML)
    told = []
    road = niwelak.generate_road(road=description, seed=8, realizations=3, jobs=2,
                                 progress=lambda done, total: told.append((done, total)))
    assert road.seed == 8 and road.description["seed"] == 8
    assert road.heights.shape == (3, 2, 1201)
    assert told == [(1, 3), (2, 3), (3, 3)]
    # The same as a description that names them itself; jobs change nothing.
    description.update(seed=8, realizations=3)
    np.testing.assert_array_equal(niwelak.generate(road=description, jobs=1), road.heights)
    # Without a seed one is drawn, and the road tells it.
    del description["seed"]
    drawn = niwelak.generate_road(road=description)
    np.testing.assert_array_equal(niwelak.generate(road=description, seed=drawn.seed), drawn.heights)


@pytest.mark.parametrize("road, error, words", [
    (3, TypeError, "road takes a dict of a road description or the path"),
    ({"section": [{"length": 10, "class": 6, "lenght": 2}]}, ValueError, "section 1: unknown key 'lenght'"),
    ({"section": [{"length": float("nan"), "class": 6}]}, ValueError, "finite"),
    ({"section": [{"length": 10, "class": 6}], "tracks": "2"}, ValueError, "'tracks' is a whole number, not a text"),
    ({"section": [{"length": 10, "class": 6}], "when": object()}, TypeError, "not object"),
    ("/nonexistent/road.toml", OSError, "cannot open it"),
])
def test_what_is_no_description_is_refused(road, error, words):
    with pytest.raises(error, match=words):
        niwelak.generate(road=road)


def test_a_road_of_one_spectrum_has_no_description():
    assert niwelak.generate_road(iso8608="C", points=256, seed=1).description is None
