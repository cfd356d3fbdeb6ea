#include "library/generate/spectral_line_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "library/generate/line_math.h"
#include "library/generate/parallel_for.h"

namespace niwelak::generate {
namespace {

// Six-point Gauss-Legendre rule on [-1, 1].
constexpr std::array<double, 6> GAUSS_NODES = {-0.9324695142031520278123016, -0.6612093864662645136613996,
                                               -0.2386191860831969086305017, 0.2386191860831969086305017,
                                               0.6612093864662645136613996,  0.9324695142031520278123016};
constexpr std::array<double, 6> GAUSS_WEIGHTS = {0.1713244923791703450402961, 0.3607615730481386075698335,
                                                 0.4679139345726910473898703, 0.4679139345726910473898703,
                                                 0.3607615730481386075698335, 0.1713244923791703450402961};

// The rule is used on cells at least this many lines up, so that the half
// width h of a cell is at most 1/32 of its centre c ...
constexpr std::size_t QUICK_FIRST_LINE = 16;
// ... and where h SLA is at most 1/4.  Its error on the filter factor,
// whose derivatives are bounded by (2 SLA)^j, is then below 2e-16 of the
// unfiltered cell integral (the rule's remainder (2h)^13 (6!)^4 / (13 (12!)^3)
// f^(12)); its error on the power law is measured in every cell against
// the closed form, and the cell goes to the adaptive quadrature when that
// exceeds QUICK_TOLERANCE.
constexpr double QUICK_MAX_ARGUMENT = 0.25;
constexpr double QUICK_TOLERANCE = 1e-13;

}  // namespace

SpectralLineModel::SpectralLineModel(const RoadSpectrumModel& spectrum, double omegaStep, std::size_t lines)
    : spectrum_(spectrum), omegaStep_(omegaStep), lines_(lines) {
  const double h = 0.5 * omegaStep_;
  for (std::size_t i = 0; i < GAUSS_NODES.size(); ++i) {
    nodeSine_[i] = std::sin(spectrum_.tyreHalfLength * h * GAUSS_NODES[i]);
    nodeCosine_[i] = std::cos(spectrum_.tyreHalfLength * h * GAUSS_NODES[i]);
  }
  // integral of (1 + t/k)^-WE over [-1/2, 1/2] = sum_n binom(-WE, 2n) / ((2n + 1) 4^n) k^-2n;
  // with k >= 32 and WE <= 10 the seventh term is below 1e-17 of the first.
  double binomial = 1.0;  // binom(-WE, m), m = 2n: WE (WE + 1) ... (WE + m - 1) / m!
  double quarter = 1.0;
  for (std::size_t n = 0; n < seriesTerms_.size(); ++n) {
    seriesTerms_[n] = binomial / (static_cast<double>(2 * n + 1) * quarter);
    const double m = static_cast<double>(2 * n);
    binomial *= (spectrum_.we + m) * (spectrum_.we + m + 1.0) / ((m + 1.0) * (m + 2.0));
    quarter *= 4.0;
  }
  const double scale = std::exp(0.5 * (std::log(spectrum_.gwm0 * REFERENCE_OMEGA) +
                                       (1.0 - spectrum_.we) * std::log(omegaStep_ / REFERENCE_OMEGA) - std::log(2.0)));
  if (spectrum_.breakOmega == 0.0 && std::isnormal(scale)) seriesScale_ = scale;
}

bool SpectralLineModel::seriesCell(std::size_t k) const {
  return seriesScale_ != 0.0 && k >= SERIES_FIRST_LINE && k < lines_ && cellLow(k) >= spectrum_.omegaLow &&
         cellHigh(k) <= spectrum_.omegaHigh && spectrum_.tyreHalfLength * cellHigh(k) <= 1e-8;
}

namespace {

// The series amplitude of line k in line_math's functions, which give
// the same bits one at a time as in vector lanes.
// With WE = 2, the slope of most classes, k^(-WE/2) is 1 / k, one
// correctly rounded division.
template <bool SLOPE_TWO>
inline double seriesFormula(double k, double scale, double we, const std::array<double, 6>& terms) {
  const double x = 1.0 / (k * k);
  double series = terms[5];
  series = series * x + terms[4];
  series = series * x + terms[3];
  series = series * x + terms[2];
  series = series * x + terms[1];
  series = series * x + terms[0];
  const double power = SLOPE_TWO ? 1.0 / k : line_math::exp(-0.5 * we * line_math::log(k));
  return scale * power * std::sqrt(series);
}

inline double seriesFormula(double k, double scale, double we, const std::array<double, 6>& terms) {
  return we == 2.0 ? seriesFormula<true>(k, scale, we, terms) : seriesFormula<false>(k, scale, we, terms);
}

template <bool SLOPE_TWO>
void seriesRun(double base, std::int32_t n, double scale, double we, const std::array<double, 6>& t,
               double* __restrict out) {
  for (std::int32_t i = 0; i < n; ++i) out[i] = seriesFormula<SLOPE_TWO>(base + static_cast<double>(i), scale, we, t);
}

NIWELAK_VECTOR_CLONES void seriesFormulas(std::size_t first, std::size_t count, double scale,
                                                               double we, const std::array<double, 6>& terms,
                                                               double* __restrict out) {
  // The terms by value, which the heights cannot overwrite, and the line
  // number from a 32-bit offset, which the vector lanes convert.
  const std::array<double, 6> t = terms;
  const double base = static_cast<double>(first);
  const auto n = static_cast<std::int32_t>(count);
  if (we == 2.0) {
    seriesRun<true>(base, n, scale, we, t, out);
  } else {
    seriesRun<false>(base, n, scale, we, t, out);
  }
}

}  // namespace

double SpectralLineModel::seriesAmplitude(std::size_t k) const {
  const double amplitude = seriesFormula(static_cast<double>(k), seriesScale_, spectrum_.we, seriesTerms_);
  // Beyond the normal doubles the exact integral keeps the digits.
  return std::isnormal(amplitude) ? amplitude : std::sqrt(variance(k) / 2.0);
}

void SpectralLineModel::seriesAmplitudes(std::size_t first, std::size_t count, double* out) const {
  seriesFormulas(first, count, seriesScale_, spectrum_.we, seriesTerms_, out);
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isnormal(out[i])) out[i] = seriesAmplitude(first + i);
  }
}

// A filter that changes nothing in the cell (OMEGA SLA below 1e-8: its
// products may be subnormal, without the digits the rule needs) is left
// to integralInsideBand, which knows it as such.
bool SpectralLineModel::quickCell(std::size_t k) const {
  // The rule follows one power law; two are left to integralInsideBand.
  return spectrum_.breakOmega == 0.0 && spectrum_.tyreHalfLength * cellHigh(k) > 1e-8 && k >= QUICK_FIRST_LINE && k < lines_ &&
         cellLow(k) > spectrum_.omegaLow && cellHigh(k) < spectrum_.omegaHigh &&
         0.5 * omegaStep_ * spectrum_.tyreHalfLength <= QUICK_MAX_ARGUMENT;
}

// At the nodes c + h t_i the power law is c^-WE (1 + h t_i / c)^-WE and
// sin(SLA (c + h t_i)) follows from the sine and cosine at the centre and
// the tabulated ones of the offsets: one power and one sine per cell.
double SpectralLineModel::quickFilteredVariance(std::size_t k) const {
  const double c = static_cast<double>(k) * omegaStep_, h = 0.5 * omegaStep_;
  const double S = spectrum_.tyreHalfLength, we = spectrum_.we;
  const double centreSine = std::sin(S * c), centreCosine = std::cos(S * c);
  double filtered = 0.0, unfiltered = 0.0;
  for (std::size_t i = 0; i < GAUSS_NODES.size(); ++i) {
    const double u = h * GAUSS_NODES[i] / c;
    const double law = std::exp(-we * std::log1p(u));
    const double sine = centreSine * nodeCosine_[i] + centreCosine * nodeSine_[i];
    const double x = S * c * (1.0 + u);
    unfiltered += GAUSS_WEIGHTS[i] * law;
    filtered += GAUSS_WEIGHTS[i] * law * (sine / x) * (sine / x);
  }
  double scale = spectrum_.gwm0 * REFERENCE_OMEGA * std::pow(c / REFERENCE_OMEGA, -we) * h;
  if (!(scale > 0.0) || !std::isfinite(scale)) {
    // c^-WE beyond the doubles, which the product need not be.
    scale = std::exp(std::log(spectrum_.gwm0 * REFERENCE_OMEGA) - we * std::log(c / REFERENCE_OMEGA) + std::log(h));
  }
  const double exact = spectrum_.powerLawIntegral(c - h, omegaStep_);
  if (!(std::fabs(scale * unfiltered - exact) <= QUICK_TOLERANCE * exact)) {
    return spectrum_.integralInsideBand(c - h, omegaStep_);
  }
  return scale * filtered;
}

double SpectralLineModel::cellLow(std::size_t k) const {
  return k <= 1 ? 0.0 : (static_cast<double>(k) - 0.5) * omegaStep_;
}

double SpectralLineModel::cellHigh(std::size_t k) const {
  return k >= lines_ ? static_cast<double>(lines_) * omegaStep_ : (static_cast<double>(k) + 0.5) * omegaStep_;
}

double SpectralLineModel::variance(std::size_t k) const {
  if (quickCell(k)) return quickFilteredVariance(k);
  const double low = cellLow(k), high = cellHigh(k);
  const double a = std::max(low, spectrum_.omegaLow), b = std::min(high, spectrum_.omegaHigh);
  if (!(b > a)) return 0.0;
  // A whole cell keeps its exact width, so that the cells tile the band
  // without the rounding of their edges (k units in the last place of a
  // width far up the grid).
  const double nominal = k >= lines_ ? 0.5 * omegaStep_ : omegaStep_;
  const bool whole = a == low && b == high && k > 1;
  return spectrum_.integralInsideBand(a, whole ? nominal : b - a);
}

void SpectralLineModel::variances(std::size_t first, std::span<double> out, unsigned threads,
                                  const Interruption& interrupted) const {
  // Below this many lines a thread costs more than it saves; a run of this
  // many takes a few milliseconds, which is how long an interruption waits.
  constexpr std::size_t PER_RUN = 1 << 14;
  const std::size_t count = out.size();
  const std::size_t runs = (count + PER_RUN - 1) / PER_RUN;
  const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, threads), std::max<std::size_t>(1, runs)));
  parallelFor(runs, workers, [&](std::size_t r) {
    if (interrupted && interrupted()) throw Interrupted{};
    const std::size_t from = r * PER_RUN, to = std::min(count, from + PER_RUN);
    for (std::size_t i = from; i < to; ++i) out[i] = variance(first + i);
  });
}

double SpectralLineModel::meanPeriodogramOf(std::size_t k, double variance) const {
  return (k >= lines_ ? 2.0 : 1.0) * variance / omegaStep_;
}

double SpectralLineModel::meanPeriodogram(std::size_t k) const { return meanPeriodogramOf(k, variance(k)); }

double SpectralLineModel::sign(std::size_t k) const {
  return spectrum_.tyreFactor(static_cast<double>(k) * omegaStep_) < 0.0 ? -1.0 : 1.0;
}

}  // namespace niwelak::generate
