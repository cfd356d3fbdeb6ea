#include "niwelak/psd.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "library/spectrum_analysis.h"
#include "niwelak/error.h"
#include "library/analysis/psd_table.h"
#include "library/analysis/welch_psd.h"
#include "library/generate/road_spectrum_model.h"

namespace niwelak {
namespace {

Error invalid(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

PsdEstimate fromTable(const tool::PsdTable& table, PsdMethod method, bool sampled, double DOMEGA) {
  PsdEstimate e;
  e.method = method;
  e.confidence = table.confidence;
  e.sampled = sampled;
  e.DOMEGA = DOMEGA;
  for (const tool::PsdRow& r : table.rows) {
    e.rows.push_back({r.omega, r.omegaFrom, r.omegaTo, r.G, r.Glow, r.Ghigh, r.variance, r.lines, r.dof});
  }
  if (e.rows.empty()) throw invalid("no line of its periodogram carries anything to estimate");
  return e;
}

tool::PsdTable toInternal(const PsdEstimate& e) {
  tool::PsdTable t;
  t.confidence = e.confidence;
  for (const PsdRow& r : e.rows) {
    t.rows.push_back({r.omega, r.omegaFrom, r.omegaTo, r.G, r.Glow, r.Ghigh, r.variance, r.lines, r.dof});
  }
  return t;
}

PsdEstimate bandsOf(const tool::BlockPsd& psd) {
  return fromTable(tool::bandRows(psd.estimate, psd.model.randomAmplitudes), PsdMethod::Bands,
                   psd.model.randomAmplitudes, psd.estimate.DOMEGA);
}

PsdEstimate welchOf(std::span<const double> heights, double step, const PsdOptions& options, bool sampled) {
  library::requireFinite(heights);
  if (!(options.confidence > 0.0 && options.confidence < 1.0)) {
    throw invalid(fmt::format("the confidence must lie between 0 and 1, not {:g}", options.confidence));
  }
  tool::WelchOptions w;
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
  const auto welch = tool::welchPsd(heights, step, w, why);
  if (!welch) throw invalid(why);
  PsdEstimate e = fromTable(welch->table, PsdMethod::Welch, sampled, welch->DOMEGA);
  e.segmentPoints = welch->segmentPoints;
  e.segments = welch->segments;
  e.dof = welch->dof;
  return e;
}

}  // namespace

PsdEstimate psdEstimate(std::span<const double> heights, double step, const PsdOptions& options) {
  if (options.method == PsdMethod::Welch) {
    if (options.generated) {
      throw invalid("the band of a generated road is the reference of the band-averaged estimate only, not Welch's");
    }
    return welchOf(heights, step, options, true);
  }
  return bandsOf(library::profileSpectrum(heights, step, options.generated));
}

PsdEstimate psdEstimate(const ResultsBlock& block, const PsdOptions& options) {
  if (options.generated) throw invalid("a block carries its own band and tyre filter");
  if (options.method == PsdMethod::Welch) {
    const std::vector<double> heights = blockHeights(block);
    if (!block.H.known() || !(block.H.value > 0.0)) {
      throw invalid(fmt::format("the step H on line {} is not a positive number", block.H.line));
    }
    std::string why;
    const auto lines = tool::blockPsd(block, why);
    return welchOf(heights, block.H.value, options, !lines || lines->model.randomAmplitudes);
  }
  return bandsOf(library::blockSpectrum(block));
}

std::function<double(double)> blockClassDensity(const ResultsBlock& block) {
  return tool::blockClassDensity(block);
}

std::function<double(double)> classDensity(const RoadClass& roadClass, const GeneratedBand& band) {
  const double twoPi = 2.0 * std::numbers::pi;
  const generate::RoadSpectrumModel model{roadClass.we, roadClass.gwm0, twoPi / band.waveHigh, twoPi / band.waveLow,
                                          band.tyreHalfLength};
  return [model](double omega) { return model.density(omega); };
}

std::string psdCsv(const PsdEstimate& estimate, const std::function<double(double)>& classDensity) {
  return tool::psdCsv(toInternal(estimate), classDensity);
}

}  // namespace niwelak
