/*
 * Rates a periodogram as a road class. fitRoadLevel picks the usable spectral lines, averages
 * their levels in the logarithm, converts the result to the ISO reference frequency and hands it
 * to isoClassOf.
 */
#include "tool/analysis/road_level.h"

#include <cmath>
#include <numbers>

namespace niwelak::tool {
namespace {

constexpr double PI = std::numbers::pi;
// (sin(x)/x)^2 = 0.9 here: beyond it the tyre filter has taken away more
// than a tenth of the power and would steepen the fitted line.
constexpr double FILTER_TENTH_LOST = 0.5592;

}  // namespace

double angularLevelFromIsoLevel(double GdN0) {
  const double w = 2 * PI * ISO_N0;
  // With w = 0.6283 the factor is 0.0628, so a level of 32e-6 becomes 2.01e-6.
  return GdN0 * w * w / (2 * PI);
}

double isoLevelFromAngularLevel(double GdOmega0) {
  const double w = 2 * PI * ISO_N0;
  return GdOmega0 * (2 * PI) / (w * w);
}

char isoClassOf(double GdN0) {
  double limit = 32e-6;
  for (char c = 'A'; c < 'H'; ++c, limit *= 4) {
    // A level equal to a limit falls in the next class: 128e-6 gives 'C'.
    if (GdN0 < limit) return c;
  }
  return 'H';
}

std::optional<RoadLevelFit> fitRoadLevel(const Periodogram& p, std::optional<double> omodd,
                                         std::optional<double> omodg, std::optional<double> filterSLA) {
  double sumLevel = 0.0;  // of log(P) + 2 log(omega)
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  RoadLevelFit fit;
  const std::size_t last = p.omega.size() - 1;
  for (std::size_t k = 1; k < last; ++k) {
    const double omega = p.omega[k];
    if (omodd && omega <= *omodd) continue;
    if (omodg && omega >= *omodg) continue;
    if (filterSLA && omega * *filterSLA >= FILTER_TENTH_LOST) continue;
    if (!(p.power[k] > 0.0)) continue;
    const double x = std::log(omega), y = std::log(p.power[k]);
    sumLevel += y + 2 * x;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
    // omega must rise with k, or these two would not be the ends of the range used.
    if (fit.lines == 0) fit.omegaLow = omega;
    fit.omegaHigh = omega;
    ++fit.lines;
  }
  if (fit.lines < 2) return std::nullopt;
  const double n = fit.lines;
  // The mean is the least-squares level for a slope fixed at -2: P = 1 at omega = 1 and P = 0.001
  // at omega = 10 give 0.316, while the free line below finds waviness 3.
  fit.GdOmega0 = std::exp(sumLevel / n);
  fit.GdN0 = isoLevelFromAngularLevel(fit.GdOmega0);
  fit.isoClass = isoClassOf(fit.GdN0);
  const double spread = sxx - sx * sx / n;
  fit.freeWaviness = spread > 0 ? -(sxy - sx * sy / n) / spread : 0.0;
  return fit;
}

}  // namespace niwelak::tool
