// coherence and the fit of a road (fit.py wraps them as niwelak.fit and Fit).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <vector>

#include "niwelak/files.h"
#include "niwelak/fit.h"
#include "python/arrays.h"
#include "python/bindings.h"

namespace niwelak::python {
namespace {

py::dict intervalOf(const Interval& i) {
  py::dict d;
  d["value"] = i.value;
  d["low"] = i.low;
  d["high"] = i.high;
  return d;
}

py::dict coherenceOf(const CoherenceEstimate& e) {
  std::vector<double> omega, msc, low, high, model;
  std::vector<bool> fitted;
  for (const CoherenceRow& r : e.rows) {
    omega.push_back(r.omega);
    msc.push_back(r.msc);
    low.push_back(r.low);
    high.push_back(r.high);
    model.push_back(r.model);
    fitted.push_back(r.fitted);
  }
  py::dict d;
  d["omega"] = arrayOf(omega);
  d["msc"] = arrayOf(msc);
  d["msc_low"] = arrayOf(low);
  d["msc_high"] = arrayOf(high);
  d["msc_model"] = arrayOf(model);
  py::array_t<bool> f(static_cast<py::ssize_t>(fitted.size()));
  for (std::size_t i = 0; i < fitted.size(); ++i) f.mutable_at(static_cast<py::ssize_t>(i)) = fitted[i];
  d["fitted"] = f;
  d["wko"] = intervalOf(e.wko);
  d["spacing"] = e.spacing;
  d["segments"] = e.segments;
  d["segment_points"] = e.segmentPoints;
  d["looks"] = e.looks;
  d["spectrum_tilt"] = e.spectrumTilt;
  d["confidence"] = e.confidence;
  return d;
}

py::dict spectrumOf(const SpectrumFit& s) {
  py::dict d;
  d["level"] = intervalOf({s.level.GdN0, s.level.GdN0Low, s.level.GdN0High});
  const auto c = s.level.isoClass();
  d["class"] = c ? py::object(py::str(std::string(1, *c))) : py::object(py::none());
  d["level_free"] = intervalOf(s.levelFree);
  d["waviness"] = intervalOf(s.waviness);
  if (s.twoSlopes) {
    d["level_two_slopes"] = intervalOf(s.twoSlopes->level);
    d["waviness_below_n0"] = intervalOf(s.twoSlopes->low);
    d["waviness_above_n0"] = intervalOf(s.twoSlopes->high);
  } else {
    for (const char* k : {"level_two_slopes", "waviness_below_n0", "waviness_above_n0"}) d[k] = py::none();
  }
  d["bands"] = s.bands;
  d["lines"] = s.lines;
  d["omega_low"] = s.omegaLow;
  d["omega_high"] = s.omegaHigh;
  d["kurtosis"] = s.kurtosis ? py::object(kurtosisOf(*s.kurtosis)) : py::object(py::none());
  return d;
}

py::dict fitOf(const RoadFit& fit, const SavedFit& saved) {
  py::dict d;
  py::list tracks;
  for (const SpectrumFit& s : fit.tracks) tracks.append(spectrumOf(s));
  d["tracks"] = tracks;
  d["pooled"] = fit.pooled ? py::object(spectrumOf(*fit.pooled)) : py::object(py::none());
  d["wko"] = fit.wko ? py::object(intervalOf(*fit.wko)) : py::object(py::none());
  py::list pairs;
  for (const CoherenceEstimate& e : fit.pairs) pairs.append(coherenceOf(e));
  d["pairs"] = pairs;
  d["step"] = fit.step;
  d["points"] = fit.points;
  d["positions"] = fit.positions;
  d["confidence"] = fit.confidence;
  d["json"] = fitJson(saved);
  return d;
}

py::dict savedOf(const SavedFit& f) {
  py::dict d;
  d["level"] = f.gdN0;
  d["we"] = f.slopeLow ? *f.slopeLow : f.waviness;
  d["we_above"] = f.slopeHigh ? py::object(py::float_(*f.slopeHigh)) : py::object(py::none());
  d["step"] = f.step;
  d["points"] = f.points;
  d["tracks"] = f.tracks;
  d["track_spacing"] = f.trackSpacing;
  d["band"] = py::make_tuple(f.waveLow, f.waveHigh);
  d["tyre"] = f.tyreHalfLength;
  d["coherence"] = f.wko;
  d["periodic"] = f.periodic;
  return d;
}

}  // namespace

void bindFit(py::module_& m) {
  m.def(
      "coherence",
      [](py::handle a, py::handle b, py::handle step, py::handle spacing, py::handle windowLength, bool differenced,
         py::handle confidence) {
        const ProfileRows ra = profileRows(a, "a"), rb = profileRows(b, "b");
        if (!ra.leading.empty() || !rb.leading.empty()) {
          throw py::value_error("coherence takes two profiles, 1-D arrays of heights");
        }
        CoherenceOptions o;
        o.windowLength = optionalNumber(windowLength, "window_length");
        o.differenced = differenced;
        o.confidence = numberArgument(confidence, "confidence");
        const double h = numberArgument(step, "step"), dy = numberArgument(spacing, "spacing");
        CoherenceEstimate e;
        {
          py::gil_scoped_release release;
          e = coherenceEstimate(ra.rows[0], rb.rows[0], h, dy, o);
        }
        return coherenceOf(e);
      },
      py::arg("a"), py::arg("b"), py::arg("step"), py::arg("spacing"), py::kw_only(),
      py::arg("window_length") = py::none(), py::arg("differenced") = true, py::arg("confidence") = 0.95,
      R"doc(The magnitude-squared coherence (MSC) of two tracks `spacing` [m] apart, by Welch's method: periodic Hann
segments of window_length [m] (default: an eighth of the profile) overlapping by half, each segment's mean taken
out; with differenced=True (the default) of the tracks' first differences, whose coherence is the heights' own
and which leak less through the window.  A dict: 'omega' [rad/m], 'msc' with 'msc_low', 'msc_high' (Fisher's z
interval for 'looks' independent looks), 'msc_model' (exp(-2 WKO dy OMEGA) at the fitted WKO), 'fitted' (the lines
WKO is fitted to: the even ones), 'spectrum_tilt' (the exponent of the tracks' spectrum over those lines, a power
law, which weighs the window's average of the coherence about each line), and 'wko', the maximum-likelihood WKO
under the exact law of the estimate less its first-order bias, with the likelihood-ratio interval, as {'value',
'low', 'high'}.)doc");

  m.def(
      "_fit_arrays",
      [](py::handle heights, py::handle step, py::handle positions, py::handle band, py::handle tyre,
         py::handle windowLength, bool periodic) {
        const ProfileRows rows = profileRows(heights, "heights");
        if (rows.leading.size() > 1) throw py::value_error("fit takes heights of shape (points,) or (tracks, points)");
        FitOptions o;
        o.periodic = periodic;
        o.coherenceWindow = optionalNumber(windowLength, "window_length");
        if (!band.is_none()) {
          GeneratedBand g;
          bandArgument(band, "band", g.waveLow, g.waveHigh);
          g.tyreHalfLength = numberArgument(tyre, "tyre");
          o.generated = g;
        }
        std::vector<double> at;
        if (positions.is_none()) {
          if (rows.rows.size() > 1) throw py::value_error("give the tracks' lateral positions or their spacing");
          at = {0.0};
        } else {
          at = positions.cast<std::vector<double>>();
        }
        const double h = numberArgument(step, "step");
        RoadFit fit;
        {
          py::gil_scoped_release release;
          fit = fitRoad(rows.rows, h, at, o);
        }
        return fitOf(fit, savedFit(fit, periodic));
      });

  m.def("_fit_file", [](py::handle path, py::handle realization, py::handle spacing, py::handle windowLength) {
    const std::string from = pathArgument(path);
    FileFitOptions o;
    if (!realization.is_none()) o.realization = static_cast<int>(wholeArgument(realization, "realization", 1, 1 << 30));
    o.spacing = optionalNumber(spacing, "spacing");
    o.coherenceWindow = optionalNumber(windowLength, "window_length");
    FileFit f;
    {
      py::gil_scoped_release release;
      const RoadFile file = readRoads(from);
      f = fitRoadFile(file, from, o);
    }
    return fitOf(f.fit, f.saved);
  });

  m.def("_saved_fit", [](const std::string& json) { return savedOf(parseFitJson(json)); });
}

}  // namespace niwelak::python
