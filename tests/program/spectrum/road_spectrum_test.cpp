/*
 * Checks computeRoadSpectrum, which fills a frequency grid and a power-law spectrum limited to a
 * band of wavelengths. The helpers turn a sampling step and two wavelengths into the grid step and
 * the band limits, evaluate() hands these to the routine, and the tests read the returned arrays
 * by one-based index. Points outside the band must be zero, and the grid must be filled even when
 * the band is empty.
 */
#include "program/spectrum/road_spectrum.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "program/spectrum/road_classes.h"

namespace niwelak {
namespace {

constexpr Integer ND = 513;
constexpr Real PI = 3.1415927f;
constexpr Real PI2 = 6.2831855f;

// The grid step and band limits as the dialogue derives them from DEX and
// the wavelength band.
Real gridStep(Real DEX) { return static_cast<Real>(PI / ((ND - 1) * static_cast<Extended>(DEX))); }
// Wavelength and angular frequency are reciprocal, so the longest wave WU gives the lower limit
// and the shortest wave WL the upper one: 100 m becomes 0.0628 rad/m and 0.1 m becomes 62.8 rad/m.
Real bandLimit(Real wavelength) { return static_cast<Real>(PI2 / static_cast<Extended>(wavelength)); }

struct Spectrum {
  std::array<Real, ND> OMEGA{};
  std::array<Real, ND> GWM{};
  Real omega(Integer I) const { return OMEGA[I - 1]; }
  Real gwm(Integer I) const { return GWM[I - 1]; }
};

Spectrum evaluate(Real WE, Real GWM0, Real WL = 0.1f, Real WU = 100.0f, Real DEX = 0.1f) {
  Spectrum s;
  computeRoadSpectrum(s.OMEGA.data(), s.GWM.data(), ND, gridStep(DEX), bandLimit(WU), bandLimit(WL), WE, GWM0);
  return s;
}

Spectrum evaluateClass33() { return evaluate(ISO_WE, ISO_GWM0[33 - ISO_FIRST_CODE]); }

TEST(RoadSpectrum, DefaultGridRunsFromZeroToNyquist) {
  const Spectrum s = evaluateClass33();
  EXPECT_EQ(s.omega(1), 0.0f);
  EXPECT_NEAR(s.omega(2), 0.0613592, 0.00000005);
  EXPECT_NEAR(s.omega(3), 0.1227185, 0.00000005);
  // The last point is the Nyquist angular frequency pi/DEX.
  EXPECT_NEAR(s.omega(513), 31.41593, 0.000005);
}

TEST(RoadSpectrum, Class33MatchesStatedLevels) {
  const Spectrum s = evaluateClass33();
  // The level follows from the power law: 1.6E-5 / 0.1227185**2 = 1.06243E-3.
  EXPECT_NEAR(s.gwm(3), 1.06243E-3, 0.000005E-3);
  EXPECT_NEAR(s.gwm(513), 1.62114E-8, 0.000005E-8);
}

TEST(RoadSpectrum, Class4MatchesStatedLevel) {
  const Spectrum s = evaluate(CATALOGUE_WE[4 - 1], CATALOGUE_GWM0[4 - 1]);
  EXPECT_NEAR(s.gwm(3), 2.07770E-3, 0.000005E-3);
}

TEST(RoadSpectrum, DefaultBandCutsOnlyTheLowestTwoPoints) {
  // The lower limit 0.0628 lies between point 2 (0.0614) and point 3 (0.1227), while the upper
  // limit 62.8 is beyond the last point (31.4).
  const Spectrum s = evaluateClass33();
  EXPECT_EQ(s.gwm(1), 0.0f);
  EXPECT_EQ(s.gwm(2), 0.0f);
  for (Integer I = 3; I <= ND; ++I) EXPECT_GT(s.gwm(I), 0.0f) << "I = " << I;
}

TEST(RoadSpectrum, FollowsThePowerLawInsideTheBand) {
  // With WE = 2 the spectrum falls with the square of the frequency.
  const Spectrum s = evaluateClass33();
  for (Integer I : {3, 10, 100, 257, 513}) {
    const double omega = s.omega(I);
    EXPECT_NEAR(s.gwm(I) / (1.6E-5 / (omega * omega)), 1.0, 1E-6) << "I = " << I;
  }
}

TEST(RoadSpectrum, ShorterLongestWaveMovesTheLowerLimit) {
  // The lower limit becomes 2*pi/50 = 0.1257, which is above point 3 (0.1227) but below point 4
  // (0.1841).
  const Spectrum s = evaluate(ISO_WE, ISO_GWM0[33 - ISO_FIRST_CODE], 0.1f, 50.0f);
  EXPECT_EQ(s.gwm(3), 0.0f);
  EXPECT_GT(s.gwm(4), 0.0f);
}

TEST(RoadSpectrum, UpperLimitCutsTheHighFrequencies) {
  // WL = 1 m puts the upper limit at 2*pi rad/m, between grid points 103
  // (6.2586 rad/m) and 104 (6.3200 rad/m).
  const Spectrum s = evaluate(ISO_WE, ISO_GWM0[33 - ISO_FIRST_CODE], 1.0f, 50.0f);
  const Real OMODG = bandLimit(1.0f);
  for (Integer I = 1; I <= ND; ++I) {
    if (s.omega(I) >= OMODG) {
      EXPECT_EQ(s.gwm(I), 0.0f) << "I = " << I;
    }
  }
  EXPECT_GT(s.gwm(103), 0.0f);
  EXPECT_EQ(s.gwm(104), 0.0f);
  EXPECT_EQ(s.gwm(513), 0.0f);
}

TEST(RoadSpectrum, BothLimitsAreExclusive) {
  // Limits placed exactly on grid points remove those points.
  Spectrum s;
  const Real DOMEGA = gridStep(0.1f);
  // The limit has to be the very Real that the grid holds at point 3, so the product is formed in
  // extended precision and rounded once. With the second limit on point 10, the band keeps points
  // 4 to 9.
  const Real onPoint3 = static_cast<Real>(2 * static_cast<Extended>(DOMEGA));
  const Real onPoint10 = static_cast<Real>(9 * static_cast<Extended>(DOMEGA));
  computeRoadSpectrum(s.OMEGA.data(), s.GWM.data(), ND, DOMEGA, onPoint3, onPoint10, 2.0f, 1.6E-5f);
  EXPECT_EQ(s.gwm(3), 0.0f);
  EXPECT_GT(s.gwm(4), 0.0f);
  EXPECT_GT(s.gwm(9), 0.0f);
  EXPECT_EQ(s.gwm(10), 0.0f);
}

TEST(RoadSpectrum, BandIsEmptyWhenShortestWaveIsNotShorter) {
  struct Case { Real WL, WU; };
  // With WL = 20 and WU = 10 the lower limit 0.628 exceeds the upper limit 0.314; with equal
  // wavelengths the two exclusive limits coincide. Neither leaves room for a frequency.
  for (const Case c : {Case{10.0f, 10.0f}, Case{20.0f, 10.0f}, Case{100.0f, 0.1f}}) {
    const Spectrum s = evaluate(ISO_WE, ISO_GWM0[33 - ISO_FIRST_CODE], c.WL, c.WU);
    for (Integer I = 1; I <= ND; ++I) EXPECT_EQ(s.gwm(I), 0.0f) << "WL = " << c.WL << ", I = " << I;
    EXPECT_NEAR(s.omega(513), 31.41593, 0.000005);
  }
}

}  // namespace
}  // namespace niwelak
