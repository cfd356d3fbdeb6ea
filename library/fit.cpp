#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "library/analysis/psd_estimate.h"
#include "library/analysis/psd_table.h"
#include "library/fit_likelihood.h"
#include "library/spectrum_analysis.h"
#include "niwelak/error.h"
#include "niwelak/fit.h"
#include "niwelak/road_class.h"

namespace niwelak {
namespace {

constexpr double PI = std::numbers::pi;

Error invalid(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

// One row of the estimate as the fit takes it: the road's own PSD (the
// tyre filter divided out) at the row's frequency, from `looks` lines'
// worth of exponential variates.
struct FitRow {
  double omega = 0.0, G = 0.0, looks = 0.0;
};

// The break of the two slopes and the reference of the level.
double breakLog() { return std::log(2 * PI * ISO_REFERENCE_FREQUENCY); }

// A log-linear model ln G(OMEGA) = sum_j beta_j g_j(OMEGA) fitted by
// maximum likelihood to rows that are G times chi-square(2 looks) / (2
// looks): Fisher scoring, which for this law and link is Newton's method
// on the expected information I = sum looks g g^T.
template <std::size_t P>
struct LogLinearFit {
  std::array<double, P> beta{};
  std::array<std::array<double, P>, P> covariance{};
};

template <std::size_t P>
bool invert(std::array<std::array<double, P>, P> m, std::array<std::array<double, P>, P>& inverse) {
  for (std::size_t i = 0; i < P; ++i) {
    for (std::size_t j = 0; j < P; ++j) inverse[i][j] = i == j ? 1.0 : 0.0;
  }
  for (std::size_t c = 0; c < P; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < P; ++r) {
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    }
    if (!(std::fabs(m[pivot][c]) > 0.0)) return false;
    std::swap(m[c], m[pivot]);
    std::swap(inverse[c], inverse[pivot]);
    const double d = m[c][c];
    for (std::size_t j = 0; j < P; ++j) {
      m[c][j] /= d;
      inverse[c][j] /= d;
    }
    for (std::size_t r = 0; r < P; ++r) {
      if (r == c) continue;
      const double f = m[r][c];
      for (std::size_t j = 0; j < P; ++j) {
        m[r][j] -= f * m[c][j];
        inverse[r][j] -= f * inverse[c][j];
      }
    }
  }
  return true;
}

// digamma(x) and trigamma(x) for x > 0: the mean and variance of
// ln(chi-square(2x) / 2) for x looks.  Recurrence up to 8, then their
// asymptotic series (error below 1e-10 there).
double digamma(double x) {
  double r = 0.0;
  for (; x < 8.0; x += 1.0) r -= 1.0 / x;
  const double f = 1.0 / (x * x);
  return r + std::log(x) - 0.5 / x - f * (1.0 / 12 - f * (1.0 / 120 - f * (1.0 / 252 - f / 240)));
}

double trigamma(double x) {
  double r = 0.0;
  for (; x < 8.0; x += 1.0) r += 1.0 / (x * x);
  const double f = 1.0 / (x * x);
  return r + 1.0 / x + 0.5 * f + f / x * (1.0 / 6 - f * (1.0 / 30 - f * (1.0 / 42 - f / 30)));
}

// The same model fitted by weighted least squares to the rows' logarithms,
// each less its exact mean ln-bias digamma(looks) - ln(looks) and weighted
// by the inverse of its variance trigamma(looks).  Unbiased at any number
// of rows, where maximum likelihood and its first-order correction are
// not: w1 of 100 m of a road that does not repeat, read from its even
// lines, rests on five single lines, the lowest of which weighs most, and
// came out some 0.05 low under maximum likelihood.
template <std::size_t P, typename Design>
std::optional<LogLinearFit<P>> fitLogRegression(const std::vector<FitRow>& rows, Design design) {
  std::array<std::array<double, P>, P> I{};
  std::array<double, P> score{};
  for (const FitRow& r : rows) {
    const std::array<double, P> g = design(r.omega);
    const double w = 1.0 / trigamma(r.looks);
    const double y = std::log(r.G) - (digamma(r.looks) - std::log(r.looks));
    for (std::size_t i = 0; i < P; ++i) {
      score[i] += w * g[i] * y;
      for (std::size_t j = 0; j < P; ++j) I[i][j] += w * g[i] * g[j];
    }
  }
  LogLinearFit<P> fit;
  if (!invert(I, fit.covariance)) return std::nullopt;
  for (std::size_t i = 0; i < P; ++i) {
    fit.beta[i] = 0.0;
    for (std::size_t j = 0; j < P; ++j) fit.beta[i] += fit.covariance[i][j] * score[j];
    if (!std::isfinite(fit.beta[i])) return std::nullopt;
  }
  return fit;
}

template <std::size_t P, typename Design>
std::optional<LogLinearFit<P>> fitLogLinear(const std::vector<FitRow>& rows, Design design) {
  LogLinearFit<P> fit;
  // Start from least squares on the logarithms, weighted by the looks.
  const auto information = [&](const std::array<double, P>* beta, std::array<double, P>& score) {
    std::array<std::array<double, P>, P> I{};
    score.fill(0.0);
    for (const FitRow& r : rows) {
      const std::array<double, P> g = design(r.omega);
      double eta = 0.0;
      if (beta) {
        for (std::size_t j = 0; j < P; ++j) eta += (*beta)[j] * g[j];
      }
      const double residual = beta ? r.G / std::exp(eta) - 1.0 : std::log(r.G);
      for (std::size_t i = 0; i < P; ++i) {
        score[i] += r.looks * g[i] * residual;
        for (std::size_t j = 0; j < P; ++j) I[i][j] += r.looks * g[i] * g[j];
      }
    }
    return I;
  };
  std::array<double, P> score{};
  std::array<std::array<double, P>, P> inverse{};
  if (!invert(information(nullptr, score), inverse)) return std::nullopt;
  for (std::size_t i = 0; i < P; ++i) {
    fit.beta[i] = 0.0;
    for (std::size_t j = 0; j < P; ++j) fit.beta[i] += inverse[i][j] * score[j];
  }
  for (int iteration = 0; iteration < 100; ++iteration) {
    const auto I = information(&fit.beta, score);
    if (!invert(I, inverse)) return std::nullopt;
    double change = 0.0;
    for (std::size_t i = 0; i < P; ++i) {
      double step = 0.0;
      for (std::size_t j = 0; j < P; ++j) step += inverse[i][j] * score[j];
      fit.beta[i] += step;
      change = std::max(change, std::fabs(step));
    }
    if (change < 1e-12) break;
  }
  const auto I = information(&fit.beta, score);
  if (!invert(I, inverse)) return std::nullopt;
  fit.covariance = inverse;
  // Maximum likelihood is biased by O(1 / looks): for this law and link
  // the bias is -(1/2) I^-1 sum looks g z, z = g^T I^-1 g (Cordeiro and
  // McCullagh's first-order bias of a generalized linear model), which
  // matters for the slope below n0, fitted to a few tens of lines.
  std::array<double, P> drift{};
  for (const FitRow& r : rows) {
    const std::array<double, P> g = design(r.omega);
    double zi = 0.0;
    for (std::size_t i = 0; i < P; ++i) {
      for (std::size_t j = 0; j < P; ++j) zi += g[i] * inverse[i][j] * g[j];
    }
    for (std::size_t i = 0; i < P; ++i) drift[i] += r.looks * g[i] * zi;
  }
  for (std::size_t i = 0; i < P; ++i) {
    double bias = 0.0;
    for (std::size_t j = 0; j < P; ++j) bias -= 0.5 * inverse[i][j] * drift[j];
    fit.beta[i] -= bias;
  }
  for (std::size_t i = 0; i < P; ++i) {
    if (!std::isfinite(fit.beta[i])) return std::nullopt;
  }
  return fit;
}

// Gd(n0) = 2 pi G(2 pi n0) from its logarithm's estimate and variance.
// `meanUnbiased`: the estimate of ln G is unbiased and near normal, so
// exp of it is too high on average by exp(variance / 2), which it loses;
// the interval stays the one of ln G.
Interval levelInterval(double logG, double variance, double z, bool meanUnbiased = false) {
  const double v = std::max(0.0, variance), half = z * std::sqrt(v);
  const double value = meanUnbiased ? logG - 0.5 * v : logG;
  return {2 * PI * std::exp(value), 2 * PI * std::exp(logG - half), 2 * PI * std::exp(logG + half)};
}

Interval slopeInterval(double value, double variance, double z) {
  const double half = z * std::sqrt(std::max(0.0, variance));
  return {value, value - half, value + half};
}

double tyreFactorSquared(double omega, double sla) {
  const double x = omega * sla;
  if (x <= 1e-8) return 1.0;
  const double f = std::sin(x) / x;
  return f * f;
}

// The rows of the estimate the level is read from, as the fit takes them.
std::vector<FitRow> fitRows(const PsdEstimate& estimate, const RoadLevel& level, double sla) {
  std::vector<FitRow> rows;
  for (const PsdRow& r : estimate.rows) {
    if (r.omega < level.omegaLow * (1 - 1e-12) || r.omega > level.omegaHigh * (1 + 1e-12)) continue;
    if (!(r.G > 0.0) || !(r.lines > 0)) continue;
    // The row's degrees of freedom over 2 (M for M lines of a road that
    // repeats; fewer where an estimate for roads that do not repeat
    // tapers them); its lines where the row has none (infinite: fixed
    // amplitudes).
    const double looks = std::isfinite(r.dof) && r.dof > 0.0 ? 0.5 * r.dof : r.lines;
    rows.push_back({r.omega, r.G / tyreFactorSquared(r.omega, sla), looks});
  }
  return rows;
}

template <std::size_t P, typename Design>
std::optional<LogLinearFit<P>> fitModel(const std::vector<FitRow>& rows, Design design, bool periodic) {
  return periodic ? fitLogLinear<P>(rows, design) : fitLogRegression<P>(rows, design);
}

SpectrumFit fitSpectrum(const std::vector<FitRow>& rows, const RoadLevel& level, double confidence,
                        const std::string& name, bool periodic) {
  if (rows.size() < 3) {
    throw invalid(fmt::format("{}: the spectrum has {} band{} inside the road's band, too few to fit a slope to (at "
                              "least 3): the profile is too short",
                              name, rows.size(), rows.size() == 1 ? "" : "s"));
  }
  const double z = library::normalQuantile(confidence), xb = breakLog();
  SpectrumFit s;
  s.level = level;
  s.bands = rows.size();
  for (const FitRow& r : rows) s.lines += static_cast<std::size_t>(std::lround(r.looks));
  s.omegaLow = level.omegaLow;
  s.omegaHigh = level.omegaHigh;
  const auto one = fitModel<2>(rows, [xb](double omega) {
    return std::array<double, 2>{1.0, -(std::log(omega) - xb)};
  }, periodic);
  if (!one) throw invalid(name + ": the slope of its spectrum cannot be fitted");
  s.levelFree = levelInterval(one->beta[0], one->covariance[0][0], z, !periodic);
  s.waviness = slopeInterval(one->beta[1], one->covariance[1][1], z);
  std::size_t below = 0, above = 0;
  for (const FitRow& r : rows) (std::log(r.omega) < xb ? below : above) += 1;
  if (below >= 2 && above >= 2) {
    const auto two = fitModel<3>(rows, [xb](double omega) {
      const double x = std::log(omega) - xb;
      return std::array<double, 3>{1.0, -std::min(x, 0.0), -std::max(x, 0.0)};
    }, periodic);
    if (two) {
      s.twoSlopes = SpectrumFit::TwoSlopes{levelInterval(two->beta[0], two->covariance[0][0], z, !periodic),
                                           slopeInterval(two->beta[1], two->covariance[1][1], z),
                                           slopeInterval(two->beta[2], two->covariance[2][2], z)};
    }
  }
  return s;
}

}  // namespace

RoadFit fitRoad(const std::vector<std::span<const double>>& tracks, double step, const std::vector<double>& positions,
                const FitOptions& options) {
  if (tracks.empty()) throw invalid("a fit needs at least one track");
  if (positions.size() != tracks.size()) {
    throw invalid(fmt::format("{} lateral positions for {} tracks", positions.size(), tracks.size()));
  }
  if (!(options.confidence > 0.0 && options.confidence < 1.0)) {
    throw invalid(fmt::format("the confidence must lie between 0 and 1, not {:g}", options.confidence));
  }
  for (std::size_t t = 1; t < tracks.size(); ++t) {
    if (tracks[t].size() != tracks[0].size()) {
      throw invalid(fmt::format("track {} has {} points, track 1 {}: the tracks of a fit are of one length", t + 1,
                                tracks[t].size(), tracks[0].size()));
    }
    for (std::size_t u = 0; u < t; ++u) {
      if (!(std::fabs(positions[t] - positions[u]) > 0.0)) {
        throw invalid(fmt::format("tracks {} and {} lie at the same lateral position {:g} m", u + 1, t + 1,
                                  positions[t]));
      }
    }
  }
  RoadFit fit;
  fit.step = step;
  fit.points = tracks[0].size();
  fit.positions = positions;
  fit.confidence = options.confidence;
  fit.generated = options.generated;
  const double sla = options.generated ? options.generated->tyreHalfLength : 0.0;

  PsdOptions psd;
  psd.generated = options.generated;
  psd.confidence = options.confidence;
  psd.periodic = options.periodic;
  std::vector<PsdEstimate> estimates;
  std::vector<RoadLevel> levels;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const std::string name = fmt::format("track {}", t + 1);
    try {
      levels.push_back(iso8608Level(tracks[t], step, options.generated, options.periodic));
      if (options.periodic) {
        estimates.push_back(psdEstimate(tracks[t], step, psd));
      } else {
        // Rows of a tapered estimate share the leakage of neighbouring
        // lines; read from every other line they are independent looks.
        const internal::BlockPsd even = library::evenLineSpectrum(tracks[t], step, options.generated);
        estimates.push_back(internal::bandRows(even.estimate, true));
      }
    } catch (const Error& e) {
      throw invalid(name + ": " + e.what());
    }
    fit.tracks.push_back(fitSpectrum(fitRows(estimates.back(), levels.back(), sla), levels.back(),
                                     options.confidence, name, options.periodic));
    // A track that fits a spectrum has heights that are not all equal:
    // its kurtosis is defined.
    fit.tracks.back().kurtosis = heightKurtosis(tracks[t]);
  }
  if (tracks.size() < 2) return fit;

  // Coherence: every pair, fitted where the first track's level is read.
  CoherenceOptions c;
  c.windowLength = options.coherenceWindow;
  c.omegaLow = levels[0].omegaLow;
  c.omegaHigh = levels[0].omegaHigh;
  c.confidence = options.confidence;
  std::vector<library::MscLine> all;
  double bestInformation = 0.0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    for (std::size_t j = i + 1; j < tracks.size(); ++j) {
      CoherenceEstimate e = coherenceEstimate(tracks[i], tracks[j], step, std::fabs(positions[j] - positions[i]), c);
      std::vector<library::MscLine> lines;
      for (const CoherenceRow& r : e.rows) {
        if (r.fitted) lines.push_back({r.omega, e.spacing, r.msc});
      }
      if (tracks.size() > 2) {
        const library::MscLikelihood own(e.looks, e.segmentPoints, step, e.spectrumTilt);
        bestInformation = std::max(bestInformation, library::fitWko(lines, own).information);
      }
      all.insert(all.end(), lines.begin(), lines.end());
      fit.pairs.push_back(std::move(e));
    }
  }
  // The pairs share tracks, so their likelihoods are not independent:
  // their sum gives the estimate, and the interval is the most informative
  // pair's alone, which their dependence cannot make wider: the summed
  // log-likelihood, scaled to that pair's curvature, keeps its shape.
  double tilt = 0.0;
  for (const CoherenceEstimate& e : fit.pairs) tilt += e.spectrumTilt / static_cast<double>(fit.pairs.size());
  const library::MscLikelihood law(fit.pairs.front().looks, fit.pairs.front().segmentPoints, step, tilt);
  const library::WkoFit w = library::fitWko(all, law);
  const double scale = fit.pairs.size() == 1 || !(w.information > 0.0) ? 1.0 : bestInformation / w.information;
  fit.wko = library::wkoEstimate(all, law, w, options.confidence, std::min(1.0, scale));

  // Pooled: the rows averaged over the tracks, each with the looks the
  // tracks' coherence at its frequency leaves it.
  const std::vector<FitRow> first = fitRows(estimates[0], levels[0], sla);
  std::vector<FitRow> pooled = first;
  const double T = static_cast<double>(tracks.size());
  for (FitRow& r : pooled) {
    double sum = 0.0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      for (std::size_t j = 0; j < tracks.size(); ++j) {
        sum += std::exp(-2.0 * fit.wko->value * std::fabs(positions[i] - positions[j]) * r.omega);
      }
    }
    r.looks *= T * T / sum;
    r.G = 0.0;
  }
  // The rows every track has: a measured track whose band (where its lines
  // rise above the rounding of its heights) is narrower than another's
  // lacks a few at either end.
  std::vector<int> present(pooled.size(), 0);
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    for (const FitRow& r : fitRows(estimates[t], levels[t], sla)) {
      for (std::size_t b = 0; b < pooled.size(); ++b) {
        if (std::fabs(pooled[b].omega - r.omega) <= 1e-12 * r.omega) {
          pooled[b].G += r.G / T;
          ++present[b];
        }
      }
    }
  }
  std::vector<FitRow> shared;
  for (std::size_t b = 0; b < pooled.size(); ++b) {
    if (present[b] == static_cast<int>(tracks.size())) shared.push_back(pooled[b]);
  }
  pooled = std::move(shared);
  // The level of waviness 2, as iso8608Level reads it, from the pooled rows.
  RoadLevel level = levels[0];
  double looks = 0.0, sum = 0.0;
  for (const FitRow& r : pooled) {
    looks += r.looks;
    sum += r.looks * r.G * r.omega * r.omega / (2 * PI * ISO_REFERENCE_FREQUENCY * 2 * PI * ISO_REFERENCE_FREQUENCY);
  }
  const double G0 = sum / looks;  // G(2 pi n0) of the waviness-2 line
  const internal::IntervalFactors f = internal::exponentialMeanInterval(looks, options.confidence);
  level.GdN0 = 2 * PI * G0;
  level.GdOmega0 = G0 * (2 * PI * ISO_REFERENCE_FREQUENCY) * (2 * PI * ISO_REFERENCE_FREQUENCY);
  level.GdN0Low = level.GdN0 * f.low;
  level.GdN0High = level.GdN0 * f.high;
  level.classLow = iso8608ClassOf(level.GdN0Low);
  level.classHigh = iso8608ClassOf(level.GdN0High);
  level.lines = static_cast<std::size_t>(std::lround(looks));
  fit.pooled = fitSpectrum(pooled, level, options.confidence, "the tracks pooled", options.periodic);
  fit.pooled->lines = static_cast<std::size_t>(std::lround(looks));
  fit.pooled->level.freeWaviness = fit.pooled->waviness.value;
  return fit;
}

}  // namespace niwelak
