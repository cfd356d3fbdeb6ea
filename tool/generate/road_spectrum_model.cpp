#include "tool/generate/road_spectrum_model.h"

#include <algorithm>
#include <cmath>

namespace niwelak::generate {
namespace {

// The 15-point Kronrod rule and the 7-point Gauss rule inside it, on
// [-1, 1]: nodes from the outside in, the last one the centre.
constexpr double KRONROD_NODES[8] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851, 0.864864423359769072789712788640926,
    0.741531185599394439863864773280788, 0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.0};
constexpr double KRONROD_WEIGHTS[8] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204, 0.104790010322250183839876322541518,
    0.140653259715525918745189590510238, 0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
// Gauss weights of the odd-numbered Kronrod nodes 1, 3, 5 and the centre.
constexpr double GAUSS_WEIGHTS[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                     0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

constexpr double RELATIVE_TOLERANCE = 1e-12;
constexpr double FLOOR_OF_UNFILTERED = 1e-15;
constexpr int MAX_DEPTH = 60;

struct Rule {
  double kronrod, gauss;
};

template <typename F>
Rule kronrod15(F f, double lo, double hi) {
  const double centre = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
  const double middle = f(centre);
  double k = KRONROD_WEIGHTS[7] * middle, g = GAUSS_WEIGHTS[3] * middle;
  for (int i = 0; i < 7; ++i) {
    const double pair = f(centre - half * KRONROD_NODES[i]) + f(centre + half * KRONROD_NODES[i]);
    k += KRONROD_WEIGHTS[i] * pair;
    if (i % 2 == 1) g += GAUSS_WEIGHTS[i / 2] * pair;
  }
  return {k * half, g * half};
}

// `r` is the rule on [lo, hi], already evaluated.
template <typename F>
double adaptive(F f, double lo, double hi, const Rule& r, double tolerance, int depth) {
  if (std::fabs(r.kronrod - r.gauss) <= tolerance || depth >= MAX_DEPTH) return r.kronrod;
  const double middle = 0.5 * (lo + hi);
  return adaptive(f, lo, middle, kronrod15(f, lo, middle), 0.5 * tolerance, depth + 1) +
         adaptive(f, middle, hi, kronrod15(f, middle, hi), 0.5 * tolerance, depth + 1);
}

}  // namespace

double RoadSpectrumModel::tyreFactor(double omega) const {
  const double x = omega * tyreHalfLength;
  if (x == 0.0) {
    return 1.0;
  }
  return std::sin(x) / x;
}

double RoadSpectrumModel::tyreFactorSquared(double omega) const {
  const double f = tyreFactor(omega);
  return f * f;
}

double RoadSpectrumModel::density(double omega) const {
  if (!(omega > omegaLow) || !(omega < omegaHigh)) {
    return 0.0;
  }
  return gwm0 * std::pow(omega / REFERENCE_OMEGA, -we) * tyreFactorSquared(omega);
}

double RoadSpectrumModel::powerLawIntegral(double a, double width) const {
  // GWM0 OMEGA0 * integral of u^-WE over [a, a + width] / OMEGA0: with
  // L = ln(1 + width / a) and t = (1 - WE) L it is a^(1-WE) L (e^t - 1) / t,
  // which holds its accuracy for narrow cells (L small), for WE near 1 (t
  // small: the logarithm's case WE = 1 is its limit) and for wide ones.
  const double L = std::log1p(width / a);
  const double t = (1.0 - we) * L;
  const double growth = t == 0.0 ? 1.0 : std::expm1(t) / t;
  return gwm0 * REFERENCE_OMEGA * std::exp((1.0 - we) * std::log(a / REFERENCE_OMEGA)) * L * growth;
}

double RoadSpectrumModel::integral(double a, double b) const {
  a = std::max(a, omegaLow);
  b = std::min(b, omegaHigh);
  return b > a ? integralInsideBand(a, b - a) : 0.0;
}

double RoadSpectrumModel::integralInsideBand(double a, double width) const {
  const double unfiltered = powerLawIntegral(a, width);
  if (tyreHalfLength == 0.0) {
    return unfiltered;
  }
  const auto tolerance = [&](double estimate) {
    return std::max(RELATIVE_TOLERANCE * std::fabs(estimate), FLOOR_OF_UNFILTERED * unfiltered);
  };
  const auto density = [this](double omega) {
    return gwm0 * std::pow(omega / REFERENCE_OMEGA, -we) * tyreFactorSquared(omega);
  };
  if (width <= a) {
    // A narrow range: the power law varies by at most a factor 2^WE on it.
    const Rule whole = kronrod15(density, a, a + width);
    return adaptive(density, a, a + width, whole, tolerance(whole.kronrod), 0);
  }
  // A wide one, reaching down towards 0: in u = ln OMEGA the power law is an
  // exponential, smooth however wide the range, and sin^2 x / x^2 is
  // entire.
  const auto inLogarithm = [&](double u) {
    const double omega = std::exp(u);
    return density(omega) * omega;
  };
  const double lo = std::log(a), hi = lo + std::log1p(width / a);
  const Rule whole = kronrod15(inLogarithm, lo, hi);
  return adaptive(inLogarithm, lo, hi, whole, tolerance(whole.kronrod), 0);
}

}  // namespace niwelak::generate
