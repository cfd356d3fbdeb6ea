/*
 * Checks the tyre smoothing factor (sin x / x)**2, with x = OMEGA*SLA, first as a single value and
 * then as applied in place to a whole spectrum. The single-value tests cover known points, the
 * formula itself and the arguments where the quotient must be replaced by its limit 1. The
 * spectrum tests reuse the default grid, so the same reference values reappear there, scaled by
 * the input level.
 */
#include "program/spectrum/tyre_filter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace niwelak {
namespace {

constexpr Integer ND = 513;

// OMEGA(I) of the default grid (DEX = 0.1).
Real defaultOmega(Integer I) {
  const Real DOMEGA = static_cast<Real>(3.1415927f / (512 * static_cast<Extended>(0.1f)));
  return static_cast<Real>(static_cast<Extended>(I - 1) * DOMEGA);
}

TEST(TyreFilterFactor, MatchesStatedValuesOnTheDefaultGrid) {
  // At I = 3 the argument is 0.01227, and 1 - x*x/3 gives 0.99995. At I = 513 the rounded argument
  // can miss pi slightly, so the squared factor is tiny but need not be zero.
  struct Case { Integer I; double expected; double tolerance; };
  const Case cases[] = {
      {3, 0.99995, 0.000005},      // a long wave passes almost unchanged
      {257, 0.405285, 0.0000005},  // OMEGA*SLA = pi/2: F = 2/pi
      {513, 0.0, 1E-12},           // OMEGA*SLA = pi: the first zero of sin x / x
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(tyreFilterFactorSquared(defaultOmega(c.I), 0.1f), c.expected, c.tolerance) << "I = " << c.I;
  }
}

TEST(TyreFilterFactor, IsTheSquareOfSinXOverX) {
  for (Real x : {0.01f, 0.3f, 1.0f, 2.5f, 4.0f, 7.0f}) {
    const double F = std::sin(static_cast<double>(x)) / x;
    // Dividing by 0.5 and multiplying by it again is exact in binary, so the argument comes back
    // as x itself. At x = 4 the sine is negative, and squaring removes the sign.
    EXPECT_NEAR(tyreFilterFactorSquared(x / 0.5f, 0.5f), F * F, 1E-6) << "x = " << x;
  }
}

TEST(TyreFilterFactor, IsOneWhereSinXOverXTakesItsLimit) {
  struct Case { Real OMEGA, SLA; };
  const Case cases[] = {
      {0.0f, 0.1f},                                     // the first grid point
      {1.0E-9f, 0.1f},                                  // the threshold itself is not filtered
      {3.0f, 0.0f},                                     // no contact length: no smoothing
      {1.0E-8f, std::numeric_limits<Real>::denorm_min()},  // product rounds to zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tyreFilterFactorSquared(c.OMEGA, c.SLA), 1.0f) << "OMEGA = " << c.OMEGA << ", SLA = " << c.SLA;
  }
}

TEST(TyreFilter, MultipliesTheSpectrumByTheSquaredFactor) {
  std::array<Real, ND> OMEGA{};
  std::array<Real, ND> GWM{};
  for (Integer I = 1; I <= ND; ++I) {
    OMEGA[I - 1] = defaultOmega(I);
    GWM[I - 1] = 2.0f;
  }
  applyTyreFilter(OMEGA.data(), GWM.data(), ND, 0.1f);
  EXPECT_EQ(GWM[0], 2.0f);
  EXPECT_NEAR(GWM[2], 2 * 0.99995, 0.00001);
  EXPECT_NEAR(GWM[256], 2 * 0.405285, 0.000001);
  EXPECT_NEAR(GWM[512], 0.0, 1E-12);
}

TEST(TyreFilter, ZeroHalfLengthLeavesTheSpectrumAsItWas) {
  std::array<Real, ND> OMEGA{};
  std::array<Real, ND> GWM{};
  for (Integer I = 1; I <= ND; ++I) {
    OMEGA[I - 1] = defaultOmega(I);
    GWM[I - 1] = 1.0E-3f / static_cast<Real>(I);
  }
  // The filter overwrites GWM, so the comparison needs a copy taken beforehand. A factor of
  // exactly 1 leaves each value bit for bit equal.
  const std::array<Real, ND> before = GWM;
  applyTyreFilter(OMEGA.data(), GWM.data(), ND, 0.0f);
  EXPECT_EQ(GWM, before);
}

}  // namespace
}  // namespace niwelak
