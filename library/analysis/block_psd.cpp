#include "library/analysis/block_psd.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/analysis/block_profile.h"
#include "library/analysis/fast_periodogram.h"
#include "library/generate/spectral_line_model.h"

namespace niwelak::internal {
namespace {

// (sin x / x)^2 = 0.9 here: beyond it the tyre filter has taken away more
// than a tenth of the power.  The reference follows the filter, but the
// level is read below it, where the road's own spectrum dominates.
constexpr double FILTER_TENTH_LOST = 0.5592;

std::optional<std::vector<double>> usableHeights(const ResultsBlock& b, std::string& why) {
  auto z = knownHeights(b, &why);
  if (!z) return std::nullopt;
  if (!hasPositiveStep(b)) {
    why = stepNotPositive(b);
    return std::nullopt;
  }
  if (z->size() % 2 != 0 || z->size() < 4) {
    why = "the profile needs an even number of nodes, at least 4";
    return std::nullopt;
  }
  return z;
}

}  // namespace

PsdAnalysis analysePsd(const Periodogram& p, const LineModelChoice& m) {
  const std::size_t lines = p.omega.size() - 1;  // N / 2
  const generate::RoadSpectrumModel unit{2.0, 1.0, m.omodd.value_or(0.0), m.omodg.value_or(1e300), m.sla};
  const auto inside = [&](std::size_t k) {
    return (!m.omodd || p.omega[k] > *m.omodd) && (!m.omodg || p.omega[k] < *m.omodg);
  };

  PsdReference reference;
  reference.line.assign(lines + 1, 0.0);
  reference.density = [unit](double omega) { return std::pow(omega, -2.0) * unit.tyreFactorSquared(omega); };
  if (m.generatorCells) {
    const generate::SpectralLineModel model(unit, p.DOMEGA, lines);
    std::vector<double> variance(lines);
    model.variances(1, variance);
    for (std::size_t k = 1; k < lines; ++k) {
      if (inside(k)) reference.line[k] = model.meanPeriodogramOf(k, variance[k - 1]);
    }
  } else {
    for (std::size_t k = 1; k < lines; ++k) {
      if (inside(k)) reference.line[k] = reference.density(p.omega[k]);
    }
  }

  return analysePsd(p, m, reference, {});
}

PsdAnalysis analysePsd(const Periodogram& p, const LineModelChoice& m, const PsdReference& reference,
                       const std::vector<double>& lineCorrelation) {
  PsdAnalysis r;
  const std::size_t lines = p.omega.size() - 1;  // N / 2
  std::size_t first = 0, last = 0;
  bool beyondFilter = false;
  for (std::size_t k = 1; k < lines; ++k) {
    if (!(reference.line[k] > 0.0)) continue;
    if (p.omega[k] * m.sla >= FILTER_TENTH_LOST) {
      beyondFilter = true;
      continue;
    }
    if (first == 0) first = k;
    last = k;
  }
  PsdEstimateOptions options;
  options.bandsPerOctave = PSD_BANDS_PER_OCTAVE;
  options.confidence = LEVEL_CONFIDENCE;
  options.lineCorrelation = lineCorrelation;
  if (first != 0) options.breaks = {first, last + 1};
  r.estimate = estimatePsd(p, reference, options);
  if (first != 0) r.level = fitRoadLevel(r.estimate, first, last, m.randomAmplitudes);
  if (!r.level) {
    r.whyNoLevel = beyondFilter ? "the tyre filter takes more than a tenth of the power at every line inside the band"
                                : "no line of the periodogram lies inside the band, below the highest line";
  }
  return r;
}

namespace {

bool finite(double v) { return std::isfinite(v); }

// At extreme steps the frequencies (pi over the length) or the lines
// (the heights' power times the length) leave the range of a double, and
// with them the estimate and the level read off it: such a spectrum is
// refused rather than shown as infinities and NaNs.
bool finiteSpectrum(const BlockPsd& r) {
  const Periodogram& p = r.periodogram;
  if (!finite(p.DOMEGA) || !(p.DOMEGA > 0.0) || (!p.omega.empty() && !finite(p.omega.back()))) return false;
  for (const double power : p.power) {
    if (!finite(power)) return false;
  }
  for (const PsdBand& b : r.estimate.bands) {
    if (!finite(b.omega) || !finite(b.omegaLow) || !finite(b.omegaHigh) || !finite(b.ratio) || !finite(b.power) ||
        !finite(b.G) || !finite(b.Glow) || !finite(b.Ghigh)) {
      return false;
    }
  }
  if (r.level) {
    const RoadLevelFit& l = *r.level;
    if (!finite(l.GdOmega0) || !finite(l.GdN0) || !finite(l.GdN0Low) || !finite(l.GdN0High) ||
        !finite(l.freeWaviness) || !finite(l.omegaLow) || !finite(l.omegaHigh)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<BlockPsd> checkedSpectrum(BlockPsd r, double step, std::size_t points, std::string& why) {
  if (finiteSpectrum(r)) return r;
  why = fmt::format("at a step of {:g} m over {} points the frequencies or the lines of the periodogram leave the "
                    "range of a double",
                    step, points);
  return std::nullopt;
}

namespace {

BlockPsd analyse(const ResultsBlock& b, const std::vector<double>& z, std::optional<LineAmplitudes> amplitudes) {
  BlockPsd r;
  r.amplitudes = amplitudes;
  // The fast transform's rounding, some 1e-16 of the profile's size, is
  // far below anything an estimate with sampling intervals can show.
  r.periodogram = fastProfilePeriodogram(z, b.H.value);
  r.model.omodd = bandLower(b);
  r.model.omodg = bandUpper(b);
  r.model.sla = filterHalfLength(b).value_or(0.0);
  r.model.randomAmplitudes = amplitudes != LineAmplitudes::Fixed;
  // A band printed down to 0 rad/m would make the first cell's integral
  // diverge; such a block is taken line by line.
  r.model.generatorCells = r.model.randomAmplitudes && b.statistical && r.model.omodd && r.model.omodg &&
                           *r.model.omodd > 0 && *r.model.omodg > *r.model.omodd;
  static_cast<PsdAnalysis&>(r) = analysePsd(r.periodogram, r.model);
  return r;
}

}  // namespace

std::optional<BlockPsd> blockPsd(const ResultsBlock& b, std::optional<LineAmplitudes> amplitudes, std::string& why) {
  const auto z = usableHeights(b, why);
  if (!z) return std::nullopt;
  return checkedSpectrum(analyse(b, *z, amplitudes), b.H.value, z->size(), why);
}

std::function<double(double)> blockClassDensity(const ResultsBlock& b) {
  if (!b.statistical) return {};
  const StatisticalDescription& d = *b.statistical;
  const auto low = bandLower(b), high = bandUpper(b);
  if (!d.WE.known() || !d.GWM0.known() || !low || !high || !(d.GWM0.value > 0)) return {};
  const generate::RoadSpectrumModel model{d.WE.value, d.GWM0.value, *low, *high, filterHalfLength(b).value_or(0.0)};
  return [model](double omega) { return model.density(omega); };
}

std::optional<BlockPsd> profilePsd(std::span<const double> heights, double step, std::string& why) {
  const std::size_t N = heights.size() - heights.size() % 2;
  if (N < 4 || !(step > 0) || !std::isfinite(step)) {
    why = "the profile needs at least 4 points and a positive step";
    return std::nullopt;
  }
  BlockPsd r;
  r.periodogram = fastProfilePeriodogram(heights.first(N), step);
  const Periodogram& p = r.periodogram;
  // Lines at either end that carry nothing but the rounding of the
  // heights lie outside the road's band: after the slope of a road is
  // divided out, a line of random amplitude falls below 1e-12 of the
  // median with chance 1e-12.
  {
    // In a block of their own, so that they go before the analysis makes
    // its rows.
    std::vector<double> ratios;
    ratios.reserve(p.power.size());
    for (std::size_t k = 1; k + 1 < p.power.size(); ++k) ratios.push_back(p.power[k] * p.omega[k] * p.omega[k]);
    if (!ratios.empty()) {
      std::vector<double> sorted = ratios;
      std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                       sorted.end());
      const double floor = 1e-12 * sorted[sorted.size() / 2];
      std::size_t first = 0, last = ratios.size();
      while (first < ratios.size() && !(ratios[first] > floor)) ++first;
      while (last > first && !(ratios[last - 1] > floor)) --last;
      if (first > 0) r.model.omodd = (static_cast<double>(first + 1) - 0.5) * p.DOMEGA;
      if (last < ratios.size()) r.model.omodg = (static_cast<double>(last) + 0.5) * p.DOMEGA;
    }
  }
  static_cast<PsdAnalysis&>(r) = analysePsd(p, r.model);
  return checkedSpectrum(std::move(r), step, N, why);
}

std::optional<BlockPsd> blockPsd(const ResultsBlock& b, std::string& why) {
  const auto z = usableHeights(b, why);
  if (!z) return std::nullopt;
  return checkedSpectrum(analyse(b, *z, lineAmplitudes(b, *z)), b.H.value, z->size(), why);
}

}  // namespace niwelak::internal
