#pragma once
// The one-sided road spectral density in angular frequency, in double
// precision: the class power law GWM0 * (OMEGA / OMEGA0)**(-WE) between the
// band limits (both exclusive, zero outside), optionally times the squared
// transfer function of the tyre's moving average over 2 * SLA.
namespace niwelak::generate {

inline constexpr double REFERENCE_OMEGA = 1.0;  // OMEGA0 [rad/m]

struct RoadSpectrumModel {
  double we = 2.0;              // slope exponent WE
  double gwm0 = 0.0;            // level at OMEGA0 [m**3/rad]
  double omegaLow = 0.0;        // OMODD = 2 pi / WU [rad/m]
  double omegaHigh = 0.0;       // OMODG = 2 pi / WL [rad/m]
  double tyreHalfLength = 0.0;  // SLA [m]; 0 leaves the spectrum unfiltered

  // Density [m**3/rad] at the angular frequency `omega` [rad/m].
  double density(double omega) const;
  // (sin(omega SLA) / (omega SLA))**2, and 1 where its argument vanishes.
  double tyreFactorSquared(double omega) const;
};

}  // namespace niwelak::generate
