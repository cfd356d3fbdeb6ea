"""Random road-surface unevenness for vehicle dynamics, on numpy arrays.

Roads: generate() gives an array of shape (realizations, tracks, points), the
same heights, bit for bit, as `niwelak-tool generate` for the same options and
seed; generate_road() gives a Road, which also knows its seed, abscissae and
plan, for write_csv(), write_crg(), write_npy(), write_erd(), write_wyn() and excite().

Files: read_results() reads the blocks of the program's results file
NIWZBIOR.WYN, read_roads() the profiles of any file the tool reads, check()
checks every block as `niwelak-tool check` does.

Analyses of a profile (heights at a constant step): iso8608() its ISO 8608
level and class with an interval, iri() its International Roughness Index,
psd() its smoothed PSD with an interval, excite() the heights and velocities
under the wheels of a vehicle driving over it; coherence() the magnitude-squared
coherence of two tracks.  fit() fits the generator's model (level, waviness,
coherence) to a road, and generate(fit=...) makes statistically equivalent
roads from the Fit.

Errors are ValueError (and TypeError) for bad arguments and OSError for files,
with the tool's messages; adjustments to the options come as NoteWarning.
"""
import inspect
import json
import os

from . import _niwelak
from ._niwelak import (
    NoteWarning,
    Road,
    __version__,
    bandpass,
    check,
    classes,
    hri,
    coherence,
    iri,
    iri_segments,
    iso8608,
    iso8608_class,
    kurtosis,
    mri,
    psd,
    read_results,
    read_roads,
    repair_profile,
    write,
    write_crg,
    write_npy,
    write_erd,
    write_csv,
    write_wyn,
)

__all__ = [
    "Fit", "NoteWarning", "Road", "bandpass", "check", "classes", "coherence", "excite", "expected_iri", "fit", "generate", "generate_road",
    "hri", "iri", "iri_segments", "iso8608", "iso8608_class", "kurtosis", "load_fit", "mri", "psd", "read_results", "read_roads",
    "regenerate",
    "repair_profile", "road_deviation", "write", "write_crg", "write_csv", "write_erd", "write_npy", "write_wyn",
]


def generate(*, iso8608=None, road_class=None, level=None, we=None, gwm0=None, we_above=None, fit=None,
              points=None, length=None,
             step=0.1, tracks=2, track_spacing=0.7, band=(0.1, 100.0), tyre=0.0, coherence=0.2, seed=None,
             stream=None, realizations=None, jobs=0, lead_in=0.0, blend=None, periodic=True, target_iri=None, target_iri_of=None,
             target_rms=None, class_level=None, command=None, progress=None,
             kurtosis=3.0, variance_hold=0.0, road=None):
    """Seeded random roads: a float64 array of shape (realizations, tracks, points).

    The heights [m] are those `niwelak-tool generate` writes for the same
    options and seed, bit for bit.  Point i lies at x = i * step; with a
    lead-in of n points, the lead-in comes first and point i lies at
    x = (i - n) * step.  Tracks are numbered from the right, centred on the
    road's centre line.

    Name the road class one way: road_class=CODE (1 to 19 of the first
    catalogue, 31 to 36 of the ISO one), iso8608='A' to 'H', level=Gd(n0)
    [m^3] at n0 = 0.1 cycles/m (with we=, or waviness 2), or we= with
    gwm0= [m^3/rad] at 1 rad/m; classes() lists them.  we_above: a second
    slope above n0, where the first one meets it.  Or fit=, a Fit (or the
    path of a saved one): the road's level, slope or slopes, coherence,
    band, step, points, tracks and spacing come from it (points= or length=
    may still be given), and the files written of it record the fit.

    points: per track (default 1024), rounded up to a length the transform
      handles quickly; or length [m], which the last point must reach.
    step: DEX [m].  tracks, track_spacing: DEY [m] between neighbours.
    band: (WL, WU) [m], the PSD is zero outside it.
    tyre: half-length SLA [m] of the tyre's moving-average filter, 0 for none.
    coherence: WKO; tracks dy apart have the coherence exp(-WKO dy OMEGA),
      their magnitude-squared coherence its square.
    seed: 0 to 2**64 - 1 (default: drawn from the system's entropy; see
      generate_road().seed).
    stream: the random stream the seed draws from, 'philox' (the default:
      counter-based, every line is drawn on any thread) or 'mt19937' (the
      Mersenne Twister of the roads made before the choice, and of files
      naming no stream); with road=, the description's (its 'stream' key,
      default 'philox') unless given.
    realizations: independent roads of the same options (default 1);
      realization r does not depend on how many are made.
    jobs: worker threads, 0 for one per core; the heights do not depend on it.
    lead_in, blend: a lead-in [m] flat at 0, then fading the road in over
      its last `blend` metres (default half of it).
    periodic: False cuts each track out of a periodic road twice as long,
      so that its ends differ.
    kurtosis: of the heights, 3 (a Gaussian road) to 30; above 3 a Laplace
      road of the same PSD, its local variance gamma distributed and held
      over variance_hold [m] (0: the band's WU), as `generate --kurtosis`.
    target_iri: each realization multiplied by one factor so that the mean
      of its tracks' IRIs (iri(), 80 km/h) is this [m/km]; target_iri_of=
      'each' instead scales every track to it by its own factor.
    target_rms: each realization multiplied by one factor so that the
      standard deviation of all its tracks' heights is this [m].  The lead-in
      is scaled with the road; the files record the target.
    class_level: with iso8608=, 'random' draws Gd(n0) log-uniformly between
      the class's limits from the seed (one level for the run, recorded in
      the files and in .options['level']); 'mean' (the default) takes the
      geometric mean of the limits.
    command: the words of the command line that the files written of the
      road record as the one that made them (default: the interpreter's
      own, sys.orig_argv).
    road: a road description, laid out in sections, transitions and events
      (docs/tool.md, "Road descriptions"): a dict of the same keys and
      structure as its TOML or JSON file ({'seed': 7, 'section': [{'length':
      100, 'iso8608': 'C'}, ...], 'event': [{'type': 'hump', 'at': 40,
      ...}]}), or the path of such a file, or of any file the tool wrote of
      a road made from one.  Beside it only seed, stream, realizations and
      jobs (which override the description's), command and progress are taken;
      generate_road(road=...).description gives the description back.
    progress: a function called as progress(done, total) each time a
      realization is complete (done counts 1, 2, ... up to total, whatever
      order the workers finish them in), on the thread that called
      generate(), with the interpreter lock held.  What it returns is not
      looked at; an exception it raises stops the run and comes out of
      generate() as it was raised.

    The array views the library's own buffer (no copy); its strides skip the
    padding between tracks.  Adjustments to the options (points rounded up
    ...) are issued as NoteWarning.  The interpreter lock is released while
    the roads are made; Ctrl-C stops the run at the next realization, and an
    exception any signal handler raises comes out of generate() unchanged.
    """
    if road is not None:
        _only_run_options_beside_road(generate, locals())
        return _niwelak._generate_described(_described(road, seed, stream, realizations, jobs, command, progress))
    return _niwelak._generate(dict(
        iso8608=iso8608, road_class=road_class, level=level, we=we, gwm0=gwm0, we_above=we_above,
        fit=_fit_json(fit, step=step, tracks=tracks, track_spacing=track_spacing, band=band, tyre=tyre,
                      coherence=coherence, periodic=periodic),
        points=points, length=length,
        step=step, tracks=tracks, track_spacing=track_spacing, band=band, tyre=tyre, coherence=coherence, seed=seed,
        stream=stream, realizations=1 if realizations is None else realizations, jobs=jobs, lead_in=lead_in, blend=blend,
        periodic=periodic,
        target_iri=target_iri, target_iri_of=target_iri_of, target_rms=target_rms, class_level=class_level, command=command,
        progress=progress, kurtosis=kurtosis, variance_hold=variance_hold))


def expected_iri(*, iso8608=None, road_class=None, level=None, we=None, gwm0=None, we_above=None, band=(0.1, 100.0),
                 step=0.1, tyre=0.0):
    """The IRI [m/km] a road of the class has in expectation, in closed form
    (the quarter car's response to the class PSD that generate() draws from
    in that band, step and tyre filter); the class named as for generate()."""
    return _niwelak._expected_iri(dict(iso8608=iso8608, road_class=road_class, level=level, we=we, gwm0=gwm0,
                                       we_above=we_above, band=band, step=step, tyre=tyre))


def generate_road(*, iso8608=None, road_class=None, level=None, we=None, gwm0=None, we_above=None, fit=None,
                   points=None, length=None,
                  step=0.1, tracks=2, track_spacing=0.7, band=(0.1, 100.0), tyre=0.0, coherence=0.2, seed=None,
                  stream=None, realizations=None, jobs=0, lead_in=0.0, blend=None, periodic=True, target_iri=None, target_iri_of=None,
             target_rms=None, class_level=None, command=None, progress=None, kurtosis=3.0, variance_hold=0.0,
             road=None):
    """The roads of generate() as a Road: .heights (read-only, the same array),
    .x, .step, .seed, .notes, .options, .lateral_positions ..., which
    write_csv(), write_crg(), write_npy(), write_erd() and write_wyn() write as the tool does (byte for
    byte, for the tool's command line as `command`), and excite() drives
    over.  The options, progress included, are those of generate()."""
    if road is not None:
        _only_run_options_beside_road(generate_road, locals())
        return _niwelak._generate_described_road(_described(road, seed, stream, realizations, jobs, command, progress))
    return _niwelak._generate_road(dict(
        iso8608=iso8608, road_class=road_class, level=level, we=we, gwm0=gwm0, we_above=we_above,
        fit=_fit_json(fit, step=step, tracks=tracks, track_spacing=track_spacing, band=band, tyre=tyre,
                      coherence=coherence, periodic=periodic),
        points=points, length=length,
        step=step, tracks=tracks, track_spacing=track_spacing, band=band, tyre=tyre, coherence=coherence, seed=seed,
        stream=stream, realizations=1 if realizations is None else realizations, jobs=jobs, lead_in=lead_in, blend=blend,
        periodic=periodic,
        target_iri=target_iri, target_iri_of=target_iri_of, target_rms=target_rms, class_level=class_level, command=command,
        progress=progress, kurtosis=kurtosis, variance_hold=variance_hold))


def regenerate(path, *, jobs=0, command=None, progress=None):
    """The road a file written by `niwelak-tool generate` (or by a Road's
    write_*()) records, made again from its provenance alone: the seed, road
    class, band, tyre filter, coherence, kurtosis, tracks, step, points,
    lead-in, periodicity, realizations and targets the file gives.  A Road
    whose heights are the file's, bit for bit, and whose writers write the
    file's bytes again (but for the command line, `command`).  jobs and
    progress as for generate().

    ValueError, naming the file and the fact, for a file that records no
    generation (a survey, the program's results file, another subcommand's
    output), a road composed from a description, or a provenance that lacks
    a fact or was edited."""
    return _niwelak._regenerate(dict(path=path, jobs=jobs, command=command, progress=progress))


def road_deviation(*, iso8608=None, road_class=None, level=None, we=None, gwm0=None, step=0.1, band=(0.1, 100.0),
                   tyre=0.0):
    """The expected standard deviation [m] of the heights generate() makes for
    this class, step, band and tyre filter: the square root of the integral of
    the PSD over the band up to the Nyquist frequency pi / step."""
    return _niwelak._road_deviation(dict(iso8608=iso8608, road_class=road_class, level=level, we=we, gwm0=gwm0,
                                         step=step, band=band, tyre=tyre))


def excite(road, speed, *, step=None, rate=None, wheelbase=None, lead_in=0.0, blend=None, periodic=None,
           realization=0):
    """Heights and vertical velocities under the wheels of a vehicle driving
    at `speed` [m/s] over a road, as `niwelak-tool excite` writes them.

    road: a Road (its tracks of one `realization`, with its lead-in and
      periodicity), or heights of shape (points,) or (tracks, points) at
      `step` [m] from x = 0, periodic=True if they repeat after their last
      point (default: not).
    rate: samples per second (default: four per period of the shortest
      wave, 2 step).  wheelbase [m]: rear wheels too, that far behind.
    lead_in, blend [m]: level ground the wheels start on, fading the road in.

    A dict: 't' [s], 'front_z' [m] and 'front_dzdt' [m/s] (and 'rear_z',
    'rear_dzdt' with a wheelbase) of shape (tracks, samples), and 'rate',
    'delay_samples', 'road_start_time'.
    """
    return _niwelak._excite(road, dict(speed=speed, step=step, rate=rate, wheelbase=wheelbase, lead_in=lead_in,
                                       blend=blend, periodic=periodic, realization=realization))


# Beside a road description, the options of the run alone.
_RUN_OPTIONS = ("road", "seed", "stream", "realizations", "jobs", "command", "progress")


def _only_run_options_beside_road(function, given):
    for name, parameter in inspect.signature(function).parameters.items():
        if name in _RUN_OPTIONS:
            continue
        value = given[name]
        if value is parameter.default:
            continue
        if type(value) is type(parameter.default) and value == parameter.default:
            continue
        raise ValueError(f"road= gives the road's sections, spectra, events, step, tracks and lead-in: {name}= "
                         "cannot be given beside it (only seed=, stream=, realizations=, jobs=, command= and progress=)")


def _json_value(value):
    # numpy's scalars and arrays, as the numbers and lists they hold.
    if hasattr(value, "tolist"):
        return value.tolist()
    raise TypeError(f"a road description holds numbers, texts, lists and dicts, not {type(value).__name__}")


def _described(road, seed, stream, realizations, jobs, command, progress):
    arguments = dict(text=None, path=None, seed=seed, stream=stream, realizations=realizations, jobs=jobs,
                     command=command, progress=progress)
    if isinstance(road, dict):
        try:
            arguments["text"] = json.dumps(road, allow_nan=False, default=_json_value)
        except ValueError:
            raise ValueError("road: a road description's numbers are finite") from None
    elif isinstance(road, (str, os.PathLike)):
        arguments["path"] = os.fspath(road)
    else:
        raise TypeError("road takes a dict of a road description or the path of its .toml or .json file, not "
                        f"{type(road).__name__}")
    return arguments


_FITTED = dict(step=0.1, tracks=2, track_spacing=0.7, band=(0.1, 100.0), tyre=0.0, coherence=0.2, periodic=True)


def _fit_json(fit, **given):
    if fit is None:
        return None
    changed = [name for name, value in given.items()
               if (tuple(value) if isinstance(value, (list, tuple)) else value) != _FITTED[name]]
    if changed:
        raise ValueError("fit gives the road's step, tracks, track_spacing, band, tyre, coherence and periodic: "
                         "it takes none of " + ", ".join(changed))
    if isinstance(fit, Fit):
        return fit.json
    return load_fit(fit).json


class Fit:
    """The generator's model fitted to a road (see fit()).

    .tracks: one dict per track, .pooled: the tracks pooled (None for one),
    each with 'level' (ISO 8608, waviness 2), 'level_free' and 'waviness'
    (one free slope), 'level_two_slopes', 'waviness_below_n0' and
    'waviness_above_n0' (two slopes meeting at n0 = 0.1 cycles/m; None when
    the bands do not reach two rows either side), each as {'value', 'low',
    'high'} at .confidence, 'class', 'bands', 'lines'.  .wko: the coherence
    coefficient from every pair of tracks, .pairs: each pair's coherence()
    dict.  .saved: what generate(fit=...) makes roads of; .json its text,
    .save(path) writes it and load_fit(path) reads it back.
    """

    def __init__(self, data):
        self._data = data
        self.json = data["json"]
        self.saved = _niwelak._saved_fit(self.json)
        for key in ("tracks", "pooled", "wko", "pairs", "step", "points", "positions", "confidence"):
            setattr(self, key, data.get(key))

    def options(self):
        """The keyword arguments of generate() for roads like the fitted one
        (without the record of the fit that generate(fit=self) keeps)."""
        return dict(self.saved)

    def save(self, path):
        """Writes the fit as JSON, the file `niwelak-tool generate --fit` reads."""
        _write_text(path, self.json)

    def __repr__(self):
        s = self.saved
        return "Fit(level={:.4g} m^3, we={:.4g}{}, coherence={:.4g})".format(
            s["level"], s["we"], "" if s["we_above"] is None else ", we_above={:.4g}".format(s["we_above"]),
            s["coherence"])


def fit(source, step=None, *, positions=None, spacing=None, band=None, tyre=0.0, realization=None,
        window_length=None, periodic=False):
    """The generator's model fitted to a road: a Fit.

    source: the path of any file the tool reads (its tracks of one
      realization, the first by default; what the file records of its band,
      tracks and periodicity is used), or heights of shape (points,) or
      (tracks, points) at `step` [m], with the tracks' lateral `positions`
      [m] or their `spacing`, the band=(WL, WU) and tyre= of a generated
      road, and whether it is periodic (for the roads made from the fit).
    window_length: the coherence estimate's segments [m].
    """
    import os
    if isinstance(source, (str, bytes, os.PathLike)):
        if step is not None or positions is not None or band is not None:
            raise ValueError("a file gives its own step, positions and band")
        return Fit(_niwelak._fit_file(source, realization, spacing, window_length))
    if step is None:
        raise ValueError("heights need their step")
    if positions is None and spacing is not None:
        import numpy
        rows = numpy.asarray(source)
        count = 1 if rows.ndim == 1 else rows.shape[0]
        positions = [i * spacing for i in range(count)]
    return Fit(_niwelak._fit_arrays(source, step, positions, band, tyre, window_length, bool(periodic)))


def load_fit(path):
    """A Fit saved by Fit.save() or `niwelak-tool fit -o`, as generate(fit=...) takes it."""
    with open(path, "r", encoding="utf-8") as f:
        text = f.read()
    saved = _niwelak._saved_fit(text)
    loaded = Fit.__new__(Fit)
    loaded._data = {}
    loaded.json = text
    loaded.saved = saved
    for key in ("tracks", "pooled", "wko", "pairs", "step", "points", "positions", "confidence"):
        setattr(loaded, key, None)
    return loaded


def _write_text(path, text):
    _niwelak._write_text(path, text)
