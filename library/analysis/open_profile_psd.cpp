#include "library/analysis/open_profile_psd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "library/analysis/fast_periodogram.h"
#include "library/generate/road_spectrum_model.h"

namespace niwelak::internal {
namespace {

constexpr double PI = std::numbers::pi;

// The window's spectral kernel is summed at quarter lines out to 8 lines
// either side: beyond, it holds less than 2e-6 of the whole.
constexpr int KERNEL_SUBSTEPS = 4;
constexpr int KERNEL_REACH = 8 * KERNEL_SUBSTEPS;
// The ring of grid values kept as the kernel slides: more than it reaches.
constexpr std::size_t RING = 4 * static_cast<std::size_t>(KERNEL_REACH);

// The kernel's weights times the 2 KERNEL_REACH + 1 values from `start` of
// a ring held twice over, summed in order (a function of its own, so that
// the sum stays in a register).
[[gnu::noinline]] double slidingSum(const double* weights, const double* ring, std::size_t start) {
  double sum = 0.0;
  for (std::size_t t = 0; t <= 2 * static_cast<std::size_t>(KERNEL_REACH); ++t) sum += weights[t] * ring[start + t];
  return sum;
}

// |W(d)|^2 of the Hann window at d lines from a line, relative to d = 0:
// [sinc(d) / (1 - d^2)]^2, whose limit at d = +-1 is 1/4.
double hannKernel(double d) {
  if (d == 0.0) return 1.0;
  if (std::abs(std::abs(d) - 1.0) < 1e-12) return 0.25;
  const double sinc = std::sin(PI * d) / (PI * d);
  const double v = sinc / (1.0 - d * d);
  return v * v;
}

const std::array<double, 2 * KERNEL_REACH + 1>& kernelWeights() {
  static const std::array<double, 2 * KERNEL_REACH + 1> weights = [] {
    std::array<double, 2 * KERNEL_REACH + 1> w{};
    double sum = 0.0;
    for (int t = -KERNEL_REACH; t <= KERNEL_REACH; ++t) {
      w[static_cast<std::size_t>(t + KERNEL_REACH)] = hannKernel(static_cast<double>(t) / KERNEL_SUBSTEPS);
      sum += w[static_cast<std::size_t>(t + KERNEL_REACH)];
    }
    // A white spectrum comes out unchanged.
    for (double& v : w) v /= sum;
    return w;
  }();
  return weights;
}

// The tail of a line of random amplitude below 1e-4 of its expected value
// is 1e-4; the window's leakage past a hard band edge falls below it
// within a few lines.
constexpr double BAND_FLOOR = 1e-4;

}  // namespace

std::optional<BlockPsd> openProfilePsd(std::span<const double> heights, double step,
                                       const std::optional<LineModelChoice>& band, std::string& why,
                                       bool evenLines) {
  const std::size_t differences = heights.size() < 2 ? 0 : heights.size() - 1;
  const std::size_t M = differences - differences % 2;
  if (M < 4 || !(step > 0) || !std::isfinite(step)) {
    why = "the profile needs at least 4 points and a positive step (5 when it does not repeat)";
    return std::nullopt;
  }
  // The differences, without their mean, through the Hann window scaled
  // so that its mean square is 1 (the mean of sin^4 over a period is 3/8).
  std::vector<double> d(M);
  long double sum = 0.0L;
  for (std::size_t j = 0; j < M; ++j) {
    d[j] = heights[j + 1] - heights[j];
    sum += d[j];
  }
  const double mean = static_cast<double>(sum / static_cast<long double>(M));
  const double scale = 1.0 / std::sqrt(3.0 / 8.0);
  for (std::size_t j = 0; j < M; ++j) {
    const double s = std::sin(PI * (static_cast<double>(j) + 0.5) / static_cast<double>(M));
    d[j] = (d[j] - mean) * s * s * scale;
  }

  BlockPsd r;
  r.open = true;
  r.model.randomAmplitudes = true;
  // Random, as every road's lines are; known to be so only where the
  // road PSD they were drawn from is known.
  if (band) r.amplitudes = LineAmplitudes::Random;
  if (band) {
    r.model.omodd = band->omodd;
    r.model.omodg = band->omodg;
    r.model.sla = band->sla;
  }
  r.periodogram = fastProfilePeriodogram(std::move(d), step);
  Periodogram& p = r.periodogram;
  const std::size_t lines = p.omega.size() - 1;  // M / 2
  const auto transfer = [step](double omega) {
    const double s = std::sin(0.5 * omega * step);
    return 4.0 * s * s;
  };
  // Recoloured: each line an estimate of the heights' PSD there.
  p.power[0] = 0.0;
  p.amplitude[0] = 0.0;
  for (std::size_t k = 1; k <= lines; ++k) {
    p.power[k] /= transfer(p.omega[k]);
    p.amplitude[k] = std::sqrt(p.power[k] * p.DOMEGA / 2);
  }

  // The reference's differences' spectrum on a grid of quarter lines from
  // 0 to the Nyquist frequency, and its smoothing by the kernel.
  const generate::RoadSpectrumModel unit{2.0, 1.0, r.model.omodd.value_or(0.0), r.model.omodg.value_or(1e300),
                                         r.model.sla};
  const auto inside = [&r](double omega) {
    return (!r.model.omodd || omega > *r.model.omodd) && (!r.model.omodg || omega < *r.model.omodg);
  };
  const std::size_t top = lines * KERNEL_SUBSTEPS;
  const auto whiteAt = [&](std::size_t i) {
    const double omega = static_cast<double>(i) * p.DOMEGA / KERNEL_SUBSTEPS;
    if (!inside(omega)) return 0.0;
    // 4 sin^2(OMEGA H / 2) / OMEGA^2, which is H^2 at OMEGA = 0.
    const double x = 0.5 * omega * step;
    const double sinc = x == 0.0 ? 1.0 : std::sin(x) / x;
    return step * step * sinc * sinc * unit.tyreFactorSquared(omega);
  };
  const auto folded = [top](long i) {
    const long period = 2 * static_cast<long>(top);
    i %= period;
    if (i < 0) i += period;
    return static_cast<std::size_t>(i <= static_cast<long>(top) ? i : period - i);
  };
  // The grid's values as the kernel slides along it: those it reaches
  // from the first and last lines (folded back at either end), and a ring
  // of the ones around the line it is at, each made once, so that the grid
  // of four values a line is never held whole.
  const std::size_t edge = static_cast<std::size_t>(KERNEL_REACH) + 1;
  std::vector<double> head(std::min(edge, top + 1)), tail(std::min(edge, top + 1));
  for (std::size_t i = 0; i < head.size(); ++i) head[i] = whiteAt(i);
  for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = whiteAt(top - i);
  std::vector<double> ring(2 * RING);
  std::size_t made = 0;  // the ring holds the values below this index, the last RING of them
  const auto white = [&](std::size_t i) {
    if (i < head.size()) return head[i];
    if (top - i < tail.size()) return tail[top - i];
    if (i + RING < made) return whiteAt(i);  // behind the ring: not reached as the kernel slides
    while (made <= i) {
      // Twice, so that the values around any index lie one after another.
      ring[made % RING] = ring[made % RING + RING] = whiteAt(made);
      ++made;
    }
    return ring[i % RING];
  };
  const auto& weights = kernelWeights();

  PsdReference reference;
  reference.line.assign(lines + 1, 0.0);
  reference.density = [unit](double omega) { return std::pow(omega, -2.0) * unit.tyreFactorSquared(omega); };
  for (std::size_t k = 2; k < lines; ++k) {
    if (!inside(p.omega[k])) continue;
    double smoothed = 0.0;
    const long centre = static_cast<long>(k * KERNEL_SUBSTEPS);
    const auto c = static_cast<std::size_t>(centre);
    if (c >= edge + KERNEL_REACH && c + KERNEL_REACH + edge <= top) {
      // Inside, away from the folds: straight from the ring.
      white(c + KERNEL_REACH);
      smoothed = slidingSum(weights.data(), ring.data(), (c - KERNEL_REACH) % RING);
    } else {
      for (int t = -KERNEL_REACH; t <= KERNEL_REACH; ++t) {
        smoothed += weights[static_cast<std::size_t>(t + KERNEL_REACH)] * white(folded(centre + t));
      }
    }
    reference.line[k] = smoothed / transfer(p.omega[k]);
  }

  if (!band) {
    // Without a band, the lines at either end that carry only leakage
    // past the band of a road that has one lie outside it.
    std::vector<double> ratios;
    ratios.reserve(lines);
    for (std::size_t k = 2; k < lines; ++k) {
      if (reference.line[k] > 0.0) ratios.push_back(p.power[k] / reference.line[k]);
    }
    if (!ratios.empty()) {
      std::vector<double>& sorted = ratios;  // not wanted in their order again
      std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
      const double floor = BAND_FLOOR * sorted[sorted.size() / 2];
      std::size_t first = 2, last = lines - 1;
      while (first <= last && !(p.power[first] > floor * reference.line[first])) reference.line[first++] = 0.0;
      while (last > first && !(p.power[last] > floor * reference.line[last])) reference.line[last--] = 0.0;
      if (first > 2) r.model.omodd = (static_cast<double>(first) - 0.5) * p.DOMEGA;
      if (last < lines - 1) r.model.omodg = (static_cast<double>(last) + 0.5) * p.DOMEGA;
    }
  }
  if (evenLines) {
    for (std::size_t k = 1; k < reference.line.size(); k += 2) reference.line[k] = 0.0;
  }
  static_cast<PsdAnalysis&>(r) = analysePsd(p, r.model, reference,
                                            evenLines ? std::vector<double>{HANN_LINE_CORRELATION[1]}
                                                      : HANN_LINE_CORRELATION);
  r.open = true;
  return checkedSpectrum(std::move(r), step, M, why);
}

}  // namespace niwelak::internal
