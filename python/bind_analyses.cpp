// iso8608, iri, iri_segments, hri, mri, bandpass, psd and excite, on profiles as numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "niwelak/bandpass.h"
#include "niwelak/excitation.h"
#include "niwelak/iri.h"
#include "niwelak/iso8608.h"
#include "niwelak/kurtosis.h"
#include "niwelak/psd.h"
#include "python/arrays.h"
#include "python/bindings.h"

namespace niwelak::python {
namespace {

// One profile: a 1-D array, read where it lies.
ProfileRows oneProfile(py::handle value, const char* function) {
  ProfileRows rows = profileRows(value, "profile");
  if (!rows.leading.empty()) {
    throw py::value_error(std::string(function) + " takes one profile, a 1-D array of heights, not an array of " +
                          std::to_string(rows.leading.size() + 1) + " dimensions: take its tracks one at a time");
  }
  return rows;
}

// A profile generate() made with this band and filter, when `band` is given.
std::optional<GeneratedBand> generatedBand(py::handle band, py::handle tyre) {
  if (band.is_none()) {
    if (numberArgument(tyre, "tyre") != 0.0) {
      throw py::value_error("tyre describes a road generated through the tyre filter: give its band as well");
    }
    return std::nullopt;
  }
  GeneratedBand g;
  bandArgument(band, "band", g.waveLow, g.waveHigh);
  g.tyreHalfLength = numberArgument(tyre, "tyre");
  return g;
}

// What an analysis reads a profile as: heights at a step, in a band and
// through a tyre filter when known, repeating or not.  A dict of
// read_roads carries all of it; an array comes with the arguments.
struct ProfileArguments {
  ProfileRows rows;
  double step = 0.0;
  std::optional<GeneratedBand> generated;
  bool periodic = false;
};

bool periodicArgument(py::handle periodic) {
  if (periodic.is_none()) return false;  // not known to repeat
  if (!PyBool_Check(periodic.ptr())) throw py::type_error("periodic takes True or False");
  return periodic.cast<bool>();
}

ProfileArguments profileArguments(py::handle profile, py::handle step, py::handle band, py::handle tyre,
                                  py::handle periodic, const char* function) {
  ProfileArguments a;
  if (py::isinstance<py::dict>(profile)) {
    const py::dict d = py::reinterpret_borrow<py::dict>(profile);
    if (!d.contains("heights") || !d.contains("step")) {
      throw py::value_error(std::string(function) +
                            " takes heights, or a profile of read_roads: a dict with 'heights' and 'step'");
    }
    if (!step.is_none() || !band.is_none() || numberArgument(tyre, "tyre") != 0.0 || !periodic.is_none()) {
      throw py::value_error("a profile of read_roads carries its own step, band, tyre filter and periodicity, as "
                            "its file records them: give none of them");
    }
    a.rows = oneProfile(d["heights"], function);
    a.step = numberArgument(d["step"], "step");
    if (d.contains("spectrum") && !d["spectrum"].is_none()) {
      const py::dict s = d["spectrum"].cast<py::dict>();
      GeneratedBand g;
      bandArgument(s["band"], "band", g.waveLow, g.waveHigh);
      g.tyreHalfLength = numberArgument(s["tyre"], "tyre");
      a.generated = g;
    }
    a.periodic = d.contains("periodic") && periodicArgument(d["periodic"]);
    return a;
  }
  if (step.is_none()) throw py::value_error(std::string(function) + " needs the step [m] of the heights");
  a.rows = oneProfile(profile, function);
  a.step = numberArgument(step, "step");
  a.generated = generatedBand(band, tyre);
  a.periodic = periodicArgument(periodic);
  return a;
}

py::object letter(char c) { return c == '?' ? py::object(py::none()) : py::object(py::str(std::string(1, c))); }

py::dict levelOf(const RoadLevel& l) {
  py::dict d;
  d["Gd_n0"] = l.GdN0;
  d["Gd_n0_low"] = l.GdN0Low;
  d["Gd_n0_high"] = l.GdN0High;
  d["G_omega0"] = l.GdOmega0;
  const auto c = l.isoClass();
  d["class"] = c ? letter(*c) : py::object(py::none());
  d["class_low"] = letter(l.classLow);
  d["class_high"] = letter(l.classHigh);
  d["verdict"] = classVerdict(l);
  d["confidence"] = l.confidence;
  d["sampled"] = l.sampled;
  d["waviness"] = l.freeWaviness;
  d["lines"] = l.lines;
  d["equivalent_lines"] = l.equivalentLines;
  d["omega_low"] = l.omegaLow;
  d["omega_high"] = l.omegaHigh;
  return d;
}

py::dict psdOf(const PsdEstimate& e) {
  const auto n = static_cast<py::ssize_t>(e.rows.size());
  const char* names[] = {"omega", "omega_from", "omega_to", "G", "G_low", "G_high", "variance", "lines", "dof"};
  std::vector<py::array_t<double>> columns;
  for (std::size_t c = 0; c < std::size(names); ++c) columns.emplace_back(n);
  for (py::ssize_t i = 0; i < n; ++i) {
    const PsdRow& r = e.rows[static_cast<std::size_t>(i)];
    const double values[] = {r.omega, r.omegaFrom, r.omegaTo, r.G, r.Glow, r.Ghigh, r.variance, r.lines, r.dof};
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c].mutable_data()[i] = values[c];
  }
  py::dict d;
  for (std::size_t c = 0; c < columns.size(); ++c) d[names[c]] = columns[c];
  // Per spatial frequency: n = OMEGA / (2 pi), Gd(n) = 2 pi G(OMEGA).
  const double twoPi = 2 * std::numbers::pi;
  d["n"] = columns[0].attr("__truediv__")(twoPi);
  d["n_from"] = columns[1].attr("__truediv__")(twoPi);
  d["n_to"] = columns[2].attr("__truediv__")(twoPi);
  d["Gd"] = columns[3].attr("__mul__")(twoPi);
  d["Gd_low"] = columns[4].attr("__mul__")(twoPi);
  d["Gd_high"] = columns[5].attr("__mul__")(twoPi);
  d["confidence"] = e.confidence;
  d["sampled"] = e.sampled;
  d["method"] = e.method == PsdMethod::Bands ? "bands" : "welch";
  d["DOMEGA"] = e.DOMEGA;
  if (e.method == PsdMethod::Welch) {
    d["segment_points"] = e.segmentPoints;
    d["segments"] = e.segments;
  }
  return d;
}

IriUnit unitArgument(const std::string& name) {
  const std::optional<IriUnit> u = parseIriUnit(name);
  if (!u) throw py::value_error("unit takes 'm/km', 'mm/m' or 'in/mi', not '" + name + "'");
  return *u;
}

py::object iriOf(py::handle profile, py::handle step, py::handle x0, const std::string& unitName) {
  const ProfileRows rows = profileRows(profile, "profile");
  const double h = numberArgument(step, "step");
  const double start = numberArgument(x0, "x0");
  const IriUnit unit = unitArgument(unitName);
  py::array_t<double> out(rows.leading);
  double* values = out.mutable_data();
  {
    py::gil_scoped_release release;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) values[i] = iriIn(iri(rows.rows[i], h, start).whole.iri, unit);
  }
  if (rows.leading.empty()) return py::float_(values[0]);
  return out;
}

py::dict segmentsOf(const IriResult& r, const char* name) {
  const auto n = static_cast<py::ssize_t>(r.segments.size());
  py::array_t<double> from(n), to(n), index(n);
  py::array_t<std::int64_t> steps(n);
  for (py::ssize_t i = 0; i < n; ++i) {
    const IriSection& s = r.segments[static_cast<std::size_t>(i)];
    from.mutable_data()[i] = s.from;
    to.mutable_data()[i] = s.to;
    index.mutable_data()[i] = s.iri;
    steps.mutable_data()[i] = static_cast<std::int64_t>(s.steps);
  }
  py::dict d;
  d["from"] = from;
  d["to"] = to;
  d[name] = index;
  d["steps"] = steps;
  d["whole"] = r.whole.iri;
  d["smoothed"] = r.smoothed;
  return d;
}

py::dict iriSegmentsOf(py::handle profile, py::handle step, py::handle length, py::handle x0,
                       const std::string& unitName) {
  const ProfileRows rows = oneProfile(profile, "iri_segments");
  const double h = numberArgument(step, "step");
  const double segment = numberArgument(length, "length");
  if (!(segment > 0.0)) throw py::value_error("length takes a positive length of segment in metres");
  const double start = numberArgument(x0, "x0");
  const IriUnit unit = unitArgument(unitName);
  IriResult r;
  {
    py::gil_scoped_release release;
    r = inUnit(iri(rows.rows[0], h, start, segment), unit);
  }
  return segmentsOf(r, "iri");
}

// HRI or MRI of two tracks: a float, or with `length` a dict by segments.
py::object pairIndexOf(bool half, py::handle left, py::handle right, py::handle step, py::handle length, py::handle x0,
                       const std::string& unitName) {
  const char* function = half ? "hri" : "mri";
  const ProfileRows a = oneProfile(left, function);
  const ProfileRows b = oneProfile(right, function);
  const double h = numberArgument(step, "step");
  const std::optional<double> segment = optionalNumber(length, "length");
  if (segment && !(*segment > 0.0)) throw py::value_error("length takes a positive length of segment in metres");
  const double start = numberArgument(x0, "x0");
  const IriUnit unit = unitArgument(unitName);
  IriResult r;
  {
    py::gil_scoped_release release;
    r = half ? hri(a.rows[0], b.rows[0], h, start, segment.value_or(0.0))
             : mri(a.rows[0], b.rows[0], h, start, segment.value_or(0.0));
    r = inUnit(std::move(r), unit);
  }
  if (!segment) return py::float_(r.whole.iri);
  return segmentsOf(r, function);
}

py::array_t<double> bandPassOf(py::handle profile, py::handle step, py::handle shortest, py::handle longest,
                               const std::string& method, py::handle order) {
  const ProfileRows rows = profileRows(profile, "profile");
  BandPassOptions o;
  const double h = numberArgument(step, "step");
  o.shortest = numberArgument(shortest, "short");
  o.longest = numberArgument(longest, "long");
  const std::optional<BandPassMethod> m = parseBandPassMethod(method);
  if (!m) throw py::value_error("method takes 'butterworth' or 'moving-average', not '" + method + "'");
  o.method = *m;
  if (!order.is_none()) {
    if (o.method != BandPassMethod::Butterworth) throw py::value_error("order applies to method='butterworth' only");
    const double n = numberArgument(order, "order");
    if (!(n >= 1.0 && n <= 10.0 && n == std::floor(n))) {
      throw py::value_error("order takes a whole number from 1 to 10");
    }
    o.order = static_cast<int>(n);
  }
  // Every profile along the last axis, into an array of the same shape.
  std::vector<py::ssize_t> shape = rows.leading;
  shape.push_back(static_cast<py::ssize_t>(rows.points()));
  py::array_t<double> out(shape);
  double* values = out.mutable_data();
  {
    py::gil_scoped_release release;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
      const BandPassed r = bandPass(rows.rows[i], h, o);
      std::copy(r.heights.begin(), r.heights.end(), values + i * rows.points());
    }
  }
  return out;
}

py::dict exciteOf(py::handle road, const py::dict& a) {
  // The tracks: those of one realization of a niwelak.Road, or the rows of
  // an array of heights.
  std::vector<ExcitationTrack> tracks;
  py::object keep;  // what the spans read from
  if (py::isinstance<Road>(road)) {
    const Road& r = road.cast<const Road&>();
    if (!a["step"].is_none()) throw py::value_error("a niwelak.Road carries its own step: give no step");
    if (!a["periodic"].is_none()) throw py::value_error("a niwelak.Road says itself whether it is periodic");
    const std::uint64_t realization = wholeArgument(a["realization"], "realization", 0, r.realizations() - 1);
    keep = py::reinterpret_borrow<py::object>(road);
    for (int t = 0; t < r.tracks(); ++t) {
      const std::span<const double> all = r.track(realization, t);
      ExcitationTrack e;
      e.label = std::to_string(t + 1);
      e.leadIn = all.first(r.leadInPoints());
      e.heights = all.subspan(r.leadInPoints());
      e.step = r.step();
      e.periodic = r.periodic() && r.leadInPoints() == 0;
      tracks.push_back(e);
    }
  } else {
    if (a["step"].is_none()) throw py::value_error("excite needs the step [m] of the heights");
    if (wholeArgument(a["realization"], "realization", 0, std::numeric_limits<std::uint64_t>::max()) != 0) {
      throw py::value_error("realization chooses among the realizations of a niwelak.Road");
    }
    ProfileRows rows = profileRows(road, "road");
    if (rows.leading.size() > 1) {
      throw py::value_error("excite takes the tracks of one road: heights of shape (points,) or (tracks, points)");
    }
    const double step = numberArgument(a["step"], "step");
    if (!a["periodic"].is_none() && !PyBool_Check(a["periodic"].ptr())) {
      throw py::type_error("periodic takes True or False");
    }
    const bool periodic = !a["periodic"].is_none() && a["periodic"].cast<bool>();
    for (std::size_t t = 0; t < rows.rows.size(); ++t) {
      ExcitationTrack e;
      e.label = std::to_string(t + 1);
      e.heights = rows.rows[t];
      e.step = step;
      e.periodic = periodic;
      tracks.push_back(e);
    }
    keep = rows.array;
  }
  ExcitationSettings s;
  s.speed = numberArgument(a["speed"], "speed");
  s.rate = optionalNumber(a["rate"], "rate");
  s.wheelbase = optionalNumber(a["wheelbase"], "wheelbase");
  s.leadIn = numberArgument(a["lead_in"], "lead_in");
  s.blend = optionalNumber(a["blend"], "blend");
  s.borrowHeights = true;  // `keep` holds the heights while the excitation lives

  std::optional<Excitation> excitation;
  py::array_t<double> values, times;
  {
    py::gil_scoped_release release;
    excitation.emplace(tracks, s);
  }
  const auto samples = static_cast<py::ssize_t>(excitation->samples());
  const auto columns = static_cast<py::ssize_t>(excitation->columns());
  values = py::array_t<double>({samples, columns});
  times = py::array_t<double>(samples);
  {
    double* v = values.mutable_data();
    double* t = times.mutable_data();
    py::gil_scoped_release release;
    excitation->rows(0, static_cast<std::uint64_t>(samples),
                     std::span<double>(v, static_cast<std::size_t>(samples * columns)));
    for (py::ssize_t k = 0; k < samples; ++k) t[k] = excitation->time(static_cast<std::uint64_t>(k));
  }
  // Each quantity as (tracks, samples), a view of the one table of rows.
  const py::ssize_t perTrack = excitation->hasRear() ? 4 : 2;
  const py::ssize_t trackCount = columns / perTrack;
  const double* first = values.data();
  const auto column = [&](py::ssize_t c) {
    return viewOf(values, first + c, {trackCount, samples}, {perTrack, columns});
  };
  py::dict d;
  d["t"] = times;
  d["front_z"] = column(0);
  d["front_dzdt"] = column(1);
  if (excitation->hasRear()) {
    d["rear_z"] = column(2);
    d["rear_dzdt"] = column(3);
  }
  d["rate"] = excitation->rate();
  d["delay_samples"] = excitation->hasRear() ? py::object(py::float_(excitation->delaySamples())) : py::none();
  d["road_start_time"] = excitation->roadStartTime();
  return d;
}

}  // namespace

py::dict kurtosisOf(const KurtosisEstimate& k) {
  py::dict d;
  d["excess"] = k.excess;
  d["standard_error"] = k.standardError;
  d["low"] = k.low;
  d["high"] = k.high;
  d["confidence"] = k.confidence;
  return d;
}

void bindAnalyses(py::module_& m) {
  m.def(
      "kurtosis",
      [](const py::array_t<double, py::array::c_style | py::array::forcecast>& heights) {
        if (heights.ndim() != 1) throw py::value_error("kurtosis takes a profile, a 1-D array of heights");
        const std::span<const double> z(heights.data(), static_cast<std::size_t>(heights.shape(0)));
        KurtosisEstimate k;
        {
          py::gil_scoped_release release;
          k = heightKurtosis(z);
        }
        return kurtosisOf(k);
      },
      py::arg("heights"),
      R"doc(The excess kurtosis of a profile's heights (m4 / m2^2 - 3 about their mean: 0 for a Gaussian road, 3
for a Laplace road of kurtosis 6), as `niwelak-tool info` gives it, with 'low' and 'high' of its 95 % interval
from the standard error a Gaussian road of the profile's own autocorrelation rho has, sqrt(24 sum rho(h)^4 / n)
summed up to the first zero of rho: an excess outside it says the tails are not Gaussian.)doc");
  m.def(
      "iso8608",
      [](py::handle profile, py::handle step, py::handle band, py::handle tyre, py::handle periodic) {
        const ProfileArguments a = profileArguments(profile, step, band, tyre, periodic, "iso8608");
        RoadLevel level;
        {
          py::gil_scoped_release release;
          level = iso8608Level(a.rows.rows[0], a.step, a.generated, a.periodic);
        }
        return levelOf(level);
      },
      py::arg("profile"), py::arg("step") = py::none(), py::kw_only(), py::arg("band") = py::none(),
      py::arg("tyre") = 0.0, py::arg("periodic") = py::none(),
      R"doc(The ISO 8608 level of a profile, as `niwelak-tool info` reads it: Gd(n0) [m^3] at n0 = 0.1 cycles/m of a
line of waviness 2 through its band-averaged PSD, with its interval at 'confidence' from chi-square over the
'lines' used, and the class: 'class' is the letter when the whole interval lies in one class, else None
('class_low', 'class_high' and 'verdict' say which).  Give the band=(WL, WU) and tyre= a road was generated with
to take each line as the integral of the PSD over its cell, as generate() draws them; without them every line is
taken as the PSD at its own frequency and the band is where the lines carry more than rounding.  periodic=True
for a road that repeats after its last point (generate()'s default), whose plain periodogram is read; otherwise
(None, False: every measured road) the heights are differenced, tapered by a Hann window and recoloured, so that
the jump from the end back to the start does not leak into the estimate, and the interval counts the lines the
taper correlates ('equivalent_lines').  A profile of read_roads (a dict) is read as its file describes it: its
step, the band and tyre filter of the spectrum it records, periodic only when the file says so.)doc");

  m.def("iri", &iriOf, py::arg("profile"), py::arg("step"), py::kw_only(), py::arg("x0") = 0.0,
        py::arg("unit") = "m/km",
        "The International Roughness Index of every profile along the last axis (a float for one "
        "profile, an array of the leading shape for several), in unit 'm/km' (the same number as 'mm/m') or "
        "'in/mi' (63.36 times it): the quarter car at 80 km/h over the 250 mm moving average, started at rest on "
        "the slope of the first 11 m.");
  m.def("iri_segments", &iriSegmentsOf, py::arg("profile"), py::arg("step"), py::arg("length"), py::kw_only(),
        py::arg("x0") = 0.0, py::arg("unit") = "m/km",
        "The IRI of one profile by consecutive segments of `length` [m] from x0 (the last keeps what remains), "
        "the car running once along the whole: a dict of 'from', 'to', 'iri', 'steps', and 'whole', in `unit`.");
  m.def(
      "hri",
      [](py::handle left, py::handle right, py::handle step, py::handle length, py::handle x0,
         const std::string& unit) { return pairIndexOf(true, left, right, step, length, x0, unit); },
      py::arg("left"), py::arg("right"), py::arg("step"), py::kw_only(), py::arg("length") = py::none(),
      py::arg("x0") = 0.0, py::arg("unit") = "m/km",
      "The Half-car Roughness Index of two wheel tracks (1-D arrays of heights at the same abscissae): the IRI's "
      "quarter car on their average, point by point.  A float; with length= [m], a dict by segments as "
      "iri_segments gives, its values under 'hri'.");
  m.def(
      "mri",
      [](py::handle left, py::handle right, py::handle step, py::handle length, py::handle x0,
         const std::string& unit) { return pairIndexOf(false, left, right, step, length, x0, unit); },
      py::arg("left"), py::arg("right"), py::arg("step"), py::kw_only(), py::arg("length") = py::none(),
      py::arg("x0") = 0.0, py::arg("unit") = "m/km",
      "The Mean Roughness Index of two wheel tracks: the mean of their IRIs, whole (a float) or with length= "
      "[m] by segments (a dict, its values under 'mri').");
  m.def("bandpass", &bandPassOf, py::arg("profile"), py::arg("step"), py::kw_only(), py::arg("short"),
        py::arg("long"), py::arg("method") = "butterworth", py::arg("order") = py::none(),
        R"doc(The profile (a 1-D array at `step` [m]) with the wavelengths between short and long [m] kept, as
`niwelak-tool filter` writes it: method='butterworth' (order= 1 to 10, default 2; run forward and backward, so no
wavelength is shifted and the gain is the filter's squared, one half at either limit; the chord from the first
height to the last taken off first, then the ends extended by odd
reflection of max(3 (2 order + 1), ceil(long / step)) points) or 'moving-average' (the centred box of the odd
number of points nearest long / step subtracted, then the box of the same for short averaged; the ends extended by
odd reflection).  Every profile along the last axis, into a new array of the same shape.)doc");

  m.def(
      "psd",
      [](py::handle profile, py::handle step, const std::string& method, py::handle band, py::handle tyre,
         py::handle windowLength, py::handle confidence, py::handle periodic) {
        ProfileArguments a = profileArguments(profile, step, band, tyre, periodic, "psd");
        const ProfileRows& rows = a.rows;
        const double h = a.step;
        PsdOptions o;
        if (method == "bands") {
          o.method = PsdMethod::Bands;
          o.generated = a.generated;
          o.periodic = a.periodic;
          if (!windowLength.is_none()) throw py::value_error("window_length applies to method='welch' only");
        } else if (method == "welch") {
          o.method = PsdMethod::Welch;
          if (!band.is_none()) throw py::value_error("band applies to method='bands' only");
          if (!periodic.is_none()) throw py::value_error("periodic applies to method='bands' only");
          o.windowLength = optionalNumber(windowLength, "window_length");
          o.confidence = numberArgument(confidence, "confidence");
        } else {
          throw py::value_error("method takes 'bands' or 'welch', not '" + method + "'");
        }
        PsdEstimate e;
        {
          py::gil_scoped_release release;
          e = psdEstimate(rows.rows[0], h, o);
        }
        return psdOf(e);
      },
      py::arg("profile"), py::arg("step") = py::none(), py::kw_only(), py::arg("method") = "bands",
      py::arg("band") = py::none(), py::arg("tyre") = 0.0, py::arg("window_length") = py::none(),
      py::arg("confidence") = 0.95, py::arg("periodic") = py::none(),
      R"doc(The smoothed one-sided PSD of a profile with its confidence interval, as `niwelak-tool psd` writes it: a
dict of arrays, one value per band (or per line for Welch), per angular frequency ('omega', 'omega_from',
'omega_to' [rad/m]; 'G', 'G_low', 'G_high' [m^3/rad]) and per spatial frequency ('n', 'n_from', 'n_to'
[cycles/m]; 'Gd', 'Gd_low', 'Gd_high' [m^3]), with 'variance' (what each row's lines hold of the profile's
variance [m^2]), 'lines' and 'dof'.  method='bands': 1/6-octave bands after the slope of a road of waviness 2 is
divided out (band=, tyre= and periodic= as for iso8608, and a profile of read_roads as there); method='welch':
Hann-windowed segments of window_length [m]
(default an eighth of the profile) overlapping by half.)doc");

  m.def(
      "_excite", [](py::handle road, const py::dict& options) { return exciteOf(road, options); },
      py::arg("road"), py::arg("options"));

  m.def(
      "iso8608_class",
      [](py::handle level) { return std::string(1, iso8608ClassOf(numberArgument(level, "gd_n0"))); },
      py::arg("gd_n0"),
      "The ISO 8608 class letter of a level Gd(n0) [m^3]: 'A' below 32e-6, 'H' from 131072e-6 on; ValueError for a "
      "level that is not a finite number, 0 or more.");
}

}  // namespace niwelak::python
