#include "niwelak/psd.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <utility>

#include "library/output_path.h"
#include "library/spectrum_analysis.h"
#include "niwelak/error.h"
#include "niwelak/files.h"
#include "library/analysis/psd_table.h"
#include "library/analysis/welch_psd.h"
#include "library/generate/road_spectrum_model.h"

namespace niwelak {
namespace {

Error invalid(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

// An estimate with no row has nothing to show.
PsdEstimate nonEmpty(PsdEstimate e) {
  if (e.rows.empty()) throw invalid("no line of its periodogram carries anything to estimate");
  return e;
}

PsdEstimate bandsOf(const internal::BlockPsd& psd) {
  return nonEmpty(internal::bandRows(psd.estimate, psd.model.randomAmplitudes));
}

PsdEstimate welchOf(std::span<const double> heights, double step, const PsdOptions& options, bool sampled) {
  library::requireFinite(heights);
  if (!(options.confidence > 0.0 && options.confidence < 1.0)) {
    throw invalid(fmt::format("the confidence must lie between 0 and 1, not {:g}", options.confidence));
  }
  internal::WelchOptions w;
  w.confidence = options.confidence;
  if (options.windowLength) {
    if (!(*options.windowLength > 0.0) || !std::isfinite(*options.windowLength)) {
      throw invalid(fmt::format("the window length must be a positive number of metres, not {:g}",
                                *options.windowLength));
    }
    const double points = 2 * std::round(*options.windowLength / (2 * step));
    const double length = static_cast<double>(heights.size()) * step;
    if (!(points <= static_cast<double>(heights.size()))) {
      throw invalid(fmt::format("a window of {:g} m does not fit the profile, {:g} m long", *options.windowLength,
                                length));
    }
    w.segmentPoints = static_cast<std::size_t>(points);
  }
  std::string why;
  auto welch = internal::welchPsd(heights, step, w, why);
  if (!welch) throw invalid(why);
  welch->sampled = sampled;
  return nonEmpty(std::move(*welch));
}

}  // namespace

PsdEstimate psdEstimate(std::span<const double> heights, double step, const PsdOptions& options) {
  if (options.method == PsdMethod::Welch) {
    if (options.generated) {
      throw invalid("the band of a generated road is the reference of the band-averaged estimate only, not Welch's");
    }
    return welchOf(heights, step, options, true);
  }
  return bandsOf(library::profileSpectrum(heights, step, options.generated, options.periodic));
}

PsdEstimate psdEstimate(const RoadProfile& profile, const PsdOptions& options) {
  if (options.generated) throw invalid("a profile of a file carries its own band and tyre filter, as the file records them");
  if (options.periodic) throw invalid("a profile of a file says itself whether it repeats");
  if (options.method == PsdMethod::Welch) return welchOf(profile.heights, profile.step, options, true);
  return bandsOf(library::profileSpectrum(profile.heights, profile.step, library::recordedBand(profile),
                                          profile.periodic.value_or(false)));
}

PsdEstimate psdEstimate(const ResultsBlock& block, const PsdOptions& options) {
  if (options.generated) throw invalid("a block carries its own band and tyre filter");
  if (options.method == PsdMethod::Welch) {
    const std::vector<double> heights = blockHeights(block);
    if (!block.H.known() || !(block.H.value > 0.0)) {
      throw invalid(fmt::format("the step H on line {} is not a positive number", block.H.line));
    }
    std::string why;
    const auto lines = internal::blockPsd(block, why);
    return welchOf(heights, block.H.value, options, !lines || lines->model.randomAmplitudes);
  }
  return bandsOf(library::blockSpectrum(block));
}

std::function<double(double)> blockClassDensity(const ResultsBlock& block) {
  return internal::blockClassDensity(block);
}

std::function<double(double)> classDensity(const RoadClass& roadClass, const GeneratedBand& band) {
  const double twoPi = 2.0 * std::numbers::pi;
  generate::RoadSpectrumModel model{roadClass.we, roadClass.gwm0, twoPi / band.waveHigh, twoPi / band.waveLow,
                                          band.tyreHalfLength};
  if (roadClass.weAbove) {
    model.breakOmega = twoPi * ISO_REFERENCE_FREQUENCY;
    model.weAbove = *roadClass.weAbove;
  }
  return [model](double omega) { return model.density(omega); };
}

std::function<double(double)> classDensity(const DrawnSpectrum& s) {
  return classDensity(RoadClass{s.we, s.gwm0, 0, {}}, generatedBand(s));
}

std::string psdCsv(const PsdEstimate& estimate, const std::function<double(double)>& classDensity) {
  return internal::estimateCsv(estimate, classDensity);
}

void writePsdCsv(const std::string& path, const PsdEstimate& estimate,
                 const std::function<double(double)>& classDensity, const Provenance& facts, unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  const std::string comments = provenanceCsvLines(facts);
  // The least the table takes: the header and comments, and per row its
  // 32 values of one character at least, the commas and the line feed.
  const std::uint64_t least = internal::psdCsvHeader().size() + 1 + comments.size() +
                              std::uint64_t{64} * estimate.rows.size();
  library::writeThrough(
      path, [&](std::FILE* out) { return internal::writeEstimateCsv(out, estimate, classDensity, comments, threads); },
      least, true);
}

}  // namespace niwelak
