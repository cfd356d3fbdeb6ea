#pragma once
// The level of a profile's spectrum as the ISO 8608 classification reads it:
// a line of waviness 2 fitted to the periodogram, its value Gd(n0) at the
// reference spatial frequency n0 = 0.1 cycles/m, and the class A to H whose
// limits 32, 128, 512 ... x 1e-6 m^3 (a factor of four apart) it falls
// between.  The program's spectrum is one-sided in angular frequency, so
// the same line has at Omega0 = 1 rad/m the level
//   Gd(Omega0) = Gd(n0) * (2 pi n0)^2 / (2 pi).
#include <optional>

#include "tool/analysis/periodogram.h"

namespace niwelak::tool {

inline constexpr double ISO_N0 = 0.1;  // cycles/m

double angularLevelFromIsoLevel(double GdN0);
double isoLevelFromAngularLevel(double GdOmega0);

// The class of a level Gd(n0) [m^3]: 'A' below 32e-6, 'H' from 131072e-6 on.
char isoClassOf(double GdN0);

struct RoadLevelFit {
  double GdOmega0 = 0.0;  // [m^3/rad] at 1 rad/m, waviness 2
  double GdN0 = 0.0;      // [m^3] at n0, waviness 2
  char isoClass = '?';
  double freeWaviness = 0.0;  // slope of an unconstrained log-log line, for comparison
  int lines = 0;
  double omegaLow = 0.0, omegaHigh = 0.0;  // lines used [rad/m]
};

// The lines fitted: those strictly inside the band (omodd, omodg) when it is
// known, without the constant line and the highest line, with positive
// power, and, when the tyre filter smoothed the profile, below
// OMEGA * SLA = 0.5593, where the filter has taken away a tenth of the
// power.  Every
// line weighs the same in the logarithm.  Nothing when fewer than two lines
// qualify.
std::optional<RoadLevelFit> fitRoadLevel(const Periodogram& p, std::optional<double> omodd,
                                         std::optional<double> omodg, std::optional<double> filterSLA);

}  // namespace niwelak::tool
