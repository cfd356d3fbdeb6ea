// Writing heights from anywhere (an array, a profile read from a file) in
// every format the tool writes, by the writers of generated roads.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <numbers>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "library/formats/crg_road_writer.h"
#include "library/formats/csv_road_writer.h"
#include "library/formats/erd_road_writer.h"
#include "library/formats/npy_road_writer.h"
#include "library/formats/provenance.h"
#include "library/formats/road_layout.h"
#include "library/formats/wyn_road_writer.h"
#include "library/output_path.h"
#include "niwelak/error.h"
#include "niwelak/files.h"

namespace niwelak {
namespace {

Error invalid(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

// One track of one generated road's width apart: where an OpenCRG file of
// one track puts its long section of missing values when nothing says
// how far.
const double DEFAULT_TRACK_SPACING = GenerateOptions{}.trackSpacing;
// Positions closer to even than this (of their spacing) are even.
constexpr double EVEN_SPACING_TOLERANCE = 1e-9;
// The wyn layout's bounds on the points of a block (its NSPL field, and
// the spline's three intervals).
constexpr std::size_t WYN_MIN_POINTS = 4;
constexpr std::size_t WYN_MAX_POINTS = 999999;

std::string figure(double v) { return generate::shortestFigure(v); }

bool isCrg(OutputFormat f) {
  return f == OutputFormat::Crg || f == OutputFormat::CrgDouble || f == OutputFormat::CrgBinary ||
         f == OutputFormat::CrgBinaryDouble;
}

// The tracks' positions, and their spacing when it is even: given
// positions, or a given spacing centred on v = 0; nothing for several
// tracks of which neither is known.
struct Lateral {
  std::vector<double> positions;
  std::optional<double> spacing;
  bool given = true;  // false: one track put on the reference line for want of any place
};

Lateral lateralOf(const HeightsView& h) {
  Lateral l;
  if (!h.trackPositions.empty()) {
    l.positions = h.trackPositions;
    if (h.tracks == 1) {
      l.spacing = h.trackSpacing;
      return l;
    }
    const double spacing = (l.positions.back() - l.positions.front()) / static_cast<double>(h.tracks - 1);
    bool even = spacing > 0.0;
    for (int t = 0; even && t < h.tracks; ++t) {
      const double expected = l.positions.front() + static_cast<double>(t) * spacing;
      even = std::fabs(l.positions[static_cast<std::size_t>(t)] - expected) <= EVEN_SPACING_TOLERANCE * spacing;
    }
    if (even) l.spacing = h.trackSpacing.value_or(spacing);
    return l;
  }
  if (h.trackSpacing) {
    for (int t = 0; t < h.tracks; ++t) {
      l.positions.push_back((static_cast<double>(t) - 0.5 * static_cast<double>(h.tracks - 1)) * *h.trackSpacing);
    }
    l.spacing = h.trackSpacing;
  } else if (h.tracks == 1) {
    l.positions = {0.0};
    l.given = false;
  }
  return l;
}

// Why the view cannot be written at all, or empty.
std::string viewProblem(const HeightsView& h, double step) {
  if (h.data == nullptr || h.points < 1 || h.tracks < 1 || h.realizations < 1) return "there are no heights to write";
  if (!(step > 0.0) || !std::isfinite(step)) {
    return fmt::format("the step must be a positive number of metres, not {}", figure(step));
  }
  if ((h.tracks > 1 && h.trackStride < h.points) ||
      (h.realizations > 1 && h.realizationStride < static_cast<std::size_t>(h.tracks) * h.points)) {
    return "the tracks of the heights overlap: their strides are shorter than their points";
  }
  if (h.leadInPoints >= h.points || h.points - h.leadInPoints < 2) {
    return fmt::format("a road needs at least 2 heights after its lead-in, not {} of {}",
                       h.points - std::min(h.points, h.leadInPoints), h.points);
  }
  if (!std::isfinite(h.x0)) return "the road's first abscissa x0 must be a number";
  if (!h.trackPositions.empty()) {
    if (h.trackPositions.size() != static_cast<std::size_t>(h.tracks)) {
      return fmt::format("{} track positions for {} tracks", h.trackPositions.size(), h.tracks);
    }
    for (std::size_t t = 0; t < h.trackPositions.size(); ++t) {
      if (!std::isfinite(h.trackPositions[t]) || (t > 0 && !(h.trackPositions[t] > h.trackPositions[t - 1]))) {
        return "the track positions must be numbers that increase from the right track to the left";
      }
    }
  }
  if (h.trackSpacing && (!std::isfinite(*h.trackSpacing) || *h.trackSpacing < 0.0 ||
                         (h.tracks > 1 && !(*h.trackSpacing > 0.0)))) {
    return fmt::format("the track spacing must be a positive number of metres, not {}", figure(*h.trackSpacing));
  }
  return {};
}

// Why the format cannot hold the view, or empty.
std::string formatProblem(const HeightsView& h, OutputFormat format, const Lateral& lateral) {
  const bool leadIn = h.leadInPoints > 0;
  const std::string name = isCrg(format)                 ? "crg"
                           : format == OutputFormat::Csv ? "csv"
                           : format == OutputFormat::Erd ? "erd"
                                                         : "wyn";
  if ((format == OutputFormat::Csv || format == OutputFormat::Erd || isCrg(format)) && leadIn && h.x0 != 0.0) {
    return fmt::format("the {} layout takes the points before x = 0 for a lead-in: a road with a lead-in must begin "
                       "at x = 0, not at {} m (write it as npy, or without its lead-in)",
                       name, figure(h.x0));
  }
  if ((isCrg(format) || format == OutputFormat::Erd) && h.realizations != 1) {
    return fmt::format("a{} {} file holds one road, not {} realizations: write one realization per file",
                       format == OutputFormat::Erd ? "n" : "", name, h.realizations);
  }
  if (isCrg(format)) {
    if (h.tracks > 1 && !lateral.spacing) {
      return lateral.positions.empty()
                 ? "a crg road surface needs the lateral positions of its tracks: give the track spacing"
                 : "a crg road surface holds evenly spaced tracks, and these are not (write them as csv or npy)";
    }
  }
  if (format == OutputFormat::Wyn) {
    if (!h.spectrum) {
      return "the wyn layout describes its road by the spectrum it was drawn from (its statistical description), "
             "and these heights record none: write them as csv, crg or npy";
    }
    if (h.spectrum->weAbove) {
      return "the wyn layout's road class is one power law, and these heights were drawn from two slopes: write "
             "them as csv, crg or npy";
    }
    if (leadIn) {
      return "the wyn layout has no room for a lead-in (a block holds one period of a periodic road from x = 0): "
             "write the lead-in as csv, crg or npy";
    }
    if (h.periodic != true) {
      return "the wyn layout holds a periodic road (its spline table closes the profile on its first height), and "
             "these heights are not known to repeat: write them as csv, crg or npy";
    }
    if (h.x0 != 0.0) {
      return fmt::format("the wyn layout's profile begins at X1 = 0, not at {} m: write it as csv, crg or npy",
                         figure(h.x0));
    }
    if (h.tracks > 1 && !lateral.spacing) {
      return "the wyn layout holds tracks evenly spaced (its DEY), and these are not, or their places are not "
             "known: write them as csv or npy";
    }
    if (h.points < WYN_MIN_POINTS) return "the wyn layout needs at least 4 points per track";
    if (h.points > WYN_MAX_POINTS) return "the wyn layout holds at most 999999 points per track (its NSPL field)";
  }
  return {};
}

generate::RoadLayout layoutOf(const HeightsView& h, double step, OutputFormat format, const Lateral& lateral,
                              const Provenance& facts, unsigned threads) {
  generate::RoadLayout l;
  l.realizations = h.realizations;
  l.tracks = h.tracks;
  l.leadInPoints = h.leadInPoints;
  l.roadPoints = h.points - h.leadInPoints;
  l.step = step;
  l.x0 = h.x0;
  l.positions = lateral.positions;
  l.trackSpacing = lateral.spacing;
  if (isCrg(format) && h.tracks == 1) {
    if (!l.trackSpacing || !(*l.trackSpacing > 0.0)) l.trackSpacing = DEFAULT_TRACK_SPACING;
  }
  l.periodic = h.periodic;
  l.spectrum = h.spectrum;
  l.coherence = h.coherence;
  l.threads = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());

  // The caller's facts first; then what the heights themselves tell,
  // where the caller has not said it.
  l.facts = facts;
  const auto absent = [&](std::string_view key) { return generate::findFact(facts, key) == nullptr; };
  if (absent("step_m")) addNumber(l.facts, "step_m", step);
  if (absent("points")) addCount(l.facts, "points", l.roadPoints);
  if (absent("length_m")) {
    addNumber(l.facts, "length_m", static_cast<double>(l.roadPoints - 1) * step, COMPUTED_DIGITS);
  }
  if (absent("tracks")) addCount(l.facts, "tracks", static_cast<std::uint64_t>(h.tracks));
  if (absent("track_spacing_m") && lateral.spacing) addNumber(l.facts, "track_spacing_m", *lateral.spacing);
  if (absent("track_positions_m") && !lateral.positions.empty() && lateral.given) {
    generate::addNumbers(l.facts, "track_positions_m", lateral.positions, COMPUTED_DIGITS);
  }
  if (absent("realizations")) addCount(l.facts, "realizations", h.realizations);
  if (absent("lead_in_m")) {
    addNumber(l.facts, "lead_in_m", static_cast<double>(h.leadInPoints) * step, COMPUTED_DIGITS);
  }
  if (absent("periodic") && h.periodic) addFlag(l.facts, "periodic", *h.periodic);
  if (const auto& s = h.spectrum) {
    if (absent("we")) addNumber(l.facts, "we", s->we);
    if (absent("gwm0_m3_per_rad")) addNumber(l.facts, "gwm0_m3_per_rad", s->gwm0);
    if (absent("band_wl_m")) addNumber(l.facts, "band_wl_m", s->waveLow);
    if (absent("band_wu_m")) addNumber(l.facts, "band_wu_m", s->waveHigh);
    if (absent("tyre_sla_m")) addNumber(l.facts, "tyre_sla_m", s->tyreHalfLength);
  }
  if (absent("coherence_wko") && h.coherence) addNumber(l.facts, "coherence_wko", *h.coherence);
  return l;
}

// The plan a wyn block is written by: the heights' grid and spectrum,
// as the program would have drawn them.
generate::GenerationPlan wynPlanOf(const generate::RoadLayout& l) {
  generate::GenerationPlan p;
  GenerateOptions& o = p.options;
  const DrawnSpectrum& s = *l.spectrum;
  o.step = l.step;
  o.tracks = l.tracks;
  o.trackSpacing = l.trackSpacing.value_or(0.0);
  o.realizations = l.realizations;
  o.roadClass.we = s.we;
  o.roadClass.gwm0 = s.gwm0;
  o.waveLow = s.waveLow;
  o.waveHigh = s.waveHigh;
  o.tyreHalfLength = s.tyreHalfLength;
  o.coherence = l.coherence.value_or(0.0);
  o.periodic = true;
  p.synthesizedPoints = p.roadPoints = l.roadPoints;
  p.omegaStep = 2.0 * std::numbers::pi / (static_cast<double>(l.roadPoints) * l.step);
  p.spectrum.we = s.we;
  p.spectrum.gwm0 = s.gwm0;
  p.spectrum.omegaLow = 2.0 * std::numbers::pi / s.waveHigh;
  p.spectrum.omegaHigh = 2.0 * std::numbers::pi / s.waveLow;
  p.spectrum.tyreHalfLength = s.tyreHalfLength;
  p.threads = l.threads;
  return p;
}

std::unique_ptr<generate::RoadWriter> writerFor(OutputFormat format, std::FILE* out, const generate::RoadLayout& l,
                                                const generate::GenerationPlan& wynPlan) {
  using generate::CrgEncoding;
  using generate::CrgPrecision;
  switch (format) {
    case OutputFormat::Csv: return std::make_unique<generate::CsvRoadWriter>(out, l);
    case OutputFormat::Crg: return std::make_unique<generate::CrgRoadWriter>(out, l, CrgPrecision::Single);
    case OutputFormat::CrgDouble: return std::make_unique<generate::CrgRoadWriter>(out, l, CrgPrecision::Double);
    case OutputFormat::CrgBinary:
      return std::make_unique<generate::CrgRoadWriter>(out, l, CrgPrecision::Single, CrgEncoding::Binary);
    case OutputFormat::CrgBinaryDouble:
      return std::make_unique<generate::CrgRoadWriter>(out, l, CrgPrecision::Double, CrgEncoding::Binary);
    case OutputFormat::Npy: return std::make_unique<generate::NpyRoadWriter>(out, l);
    case OutputFormat::Wyn: return std::make_unique<generate::WynRoadWriter>(out, wynPlan);
    case OutputFormat::Erd: return std::make_unique<generate::ErdRoadWriter>(out, l);
  }
  throw invalid("unknown output format");
}

}  // namespace

void checkHeightsFormat(const HeightsView& heights, double step, OutputFormat format) {
  if (std::string why = viewProblem(heights, step); !why.empty()) throw invalid(why);
  if (std::string why = formatProblem(heights, format, lateralOf(heights)); !why.empty()) throw invalid(why);
}

void writeHeights(const std::string& path, const HeightsView& h, double step, OutputFormat format,
                  const Provenance& facts) {
  writeHeights(path, h, step, format, facts, 0);
}

void writeHeights(const std::string& path, const HeightsView& h, double step, OutputFormat format,
                  const Provenance& facts, unsigned threads) {
  checkHeightsFormat(h, step, format);
  const generate::RoadLayout layout = layoutOf(h, step, format, lateralOf(h), facts, threads);
  const generate::GenerationPlan wynPlan = format == OutputFormat::Wyn ? wynPlanOf(layout) : generate::GenerationPlan{};
  library::writeThrough(path, [&](std::FILE* out) -> std::string {
    const std::unique_ptr<generate::RoadWriter> writer = writerFor(format, out, layout, wynPlan);
    std::vector<generate::TrackHeights> tracks(static_cast<std::size_t>(h.tracks));
    for (std::uint64_t r = 0; r < h.realizations; ++r) {
      for (int t = 0; t < h.tracks; ++t) {
        const double* first = h.data + r * h.realizationStride + static_cast<std::size_t>(t) * h.trackStride;
        tracks[static_cast<std::size_t>(t)] = {std::span<const double>(first, h.leadInPoints),
                                               std::span<const double>(first + h.leadInPoints, layout.roadPoints)};
      }
      if (std::string error = writer->write(r, tracks); !error.empty()) return error;
    }
    return std::fflush(out) == 0 ? std::string() : std::string("cannot write the output: ") + std::strerror(errno);
  });
}

void writeCsv(const std::string& path, const HeightsView& heights, double step, const Provenance& facts) {
  writeHeights(path, heights, step, OutputFormat::Csv, facts);
}

}  // namespace niwelak
