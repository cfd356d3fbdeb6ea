#include "program/spectrum/rounded_from_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "program/spectrum/road_classes.h"

namespace niwelak {
namespace {

// What the spectrum stored before there was a fast path: the extended
// power, its product with G in extended precision, rounded to a Real.
Real extendedValue(Real G, Extended r, Real y) { return static_cast<Real>(G * std::pow(r, static_cast<Extended>(y))); }

struct Tally {
  long decided = 0;
  long total = 0;
};

// Every value the double path decides must be the extended one, bit for bit.
::testing::AssertionResult agrees(Real G, Extended r, Real y, Tally& tally) {
  ++tally.total;
  Real fast = -1.0f;
  if (!roundedScaledPower(G, r, y, fast)) return ::testing::AssertionSuccess();
  ++tally.decided;
  const Real expected = extendedValue(G, r, y);
  if (std::bit_cast<std::uint32_t>(fast) == std::bit_cast<std::uint32_t>(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "G " << G << " r " << static_cast<double>(r) << " y " << y << ": " << fast
                                       << ", extended " << expected;
}

// The spectra of every catalogue class on the grids of many steps, the
// frequencies as the program forms them and the base as their extended
// reciprocal.
TEST(RoundedScaledPower, AgreesOnEveryCatalogueSpectrum) {
  std::vector<std::pair<Real, Real>> classes;  // (WE, GWM0)
  for (std::size_t i = 0; i < CATALOGUE_WE.size(); ++i) classes.emplace_back(CATALOGUE_WE[i], CATALOGUE_GWM0[i]);
  for (const Real level : ISO_GWM0) classes.emplace_back(ISO_WE, level);
  Tally tally;
  for (const Real DOMEGA : {0.0613592f, 0.0306796f, 0.122718f, 0.00613592f, 0.613592f, 1.0f, 0.001f}) {
    for (const auto& [WE, GWM0] : classes) {
      for (Integer I = 2; I <= 2049; ++I) {
        const Real omega = static_cast<Real>(static_cast<Extended>(I - 1) * DOMEGA);
        ASSERT_TRUE(agrees(GWM0, 1.0L / static_cast<Extended>(omega), WE, tally));
      }
    }
  }
  // Double precision decides all but a few in a million.
  EXPECT_GE(tally.decided, tally.total - tally.total / 10000) << tally.decided << " of " << tally.total;
}

TEST(RoundedScaledPower, AgreesOnRandomBasesAndExponents) {
  std::mt19937_64 random(2401031u);
  std::uniform_real_distribution<double> logBase(-12.0, 12.0);
  std::uniform_real_distribution<double> exponent(-64.0, 64.0);
  std::uniform_real_distribution<double> logLevel(-8.0, 1.0);
  Tally tally;
  long normal = 0;
  for (int n = 0; n < 300000; ++n) {
    const Extended r = std::exp2(static_cast<Extended>(logBase(random))) * (1.0L + static_cast<Extended>(n) * 0x1p-60L);
    const Real y = static_cast<Real>(n % 4 == 0 ? exponent(random) / 16 : exponent(random));
    const Real G = static_cast<Real>(std::pow(10.0, logLevel(random)));
    ASSERT_TRUE(agrees(G, r, y, tally));
    const Real expected = extendedValue(G, r, y);
    if (std::isnormal(expected) && std::fabs(expected) >= 0x1p-125f) ++normal;
  }
  // Of the results that are normal Reals, double precision decides nearly
  // all; the others lie outside the Reals and are never decided here.
  EXPECT_GE(tally.decided, normal - normal / 10000) << tally.decided << " of " << normal;
  EXPECT_LE(tally.decided, normal);
}

// Values on or next to a point halfway between two Reals are left to the
// extended computation, whose tie rule double precision cannot see.
TEST(RoundedScaledPower, LeavesHalfwayPointsToTheExtendedPower) {
  std::mt19937 random(2401032u);
  for (int n = 0; n < 1000; ++n) {
    const Real low = std::ldexp(static_cast<Real>(0x800000u | (random() & 0x7FFFFFu)), static_cast<int>(random() % 60) - 53);
    const Extended halfway = (static_cast<Extended>(low) + std::nextafter(low, INFINITY)) / 2;
    for (const Extended r : {halfway, halfway * (1 + 0x1p-50L), halfway * (1 - 0x1p-50L)}) {
      Real fast = -1.0f;
      EXPECT_FALSE(roundedScaledPower(1.0f, r, 1.0f, fast)) << static_cast<double>(r);
      EXPECT_EQ(fast, -1.0f);
    }
    // A little further off, the double result decides.
    Real fast = -1.0f;
    EXPECT_TRUE(roundedScaledPower(1.0f, halfway * (1 + 0x1p-30L), 1.0f, fast));
    EXPECT_EQ(fast, std::nextafter(low, INFINITY));
  }
}

// Bases and exponents outside a spectrum's, and results beyond the normal
// Reals, are never decided here: the checked power keeps its warnings and
// special values.
TEST(RoundedScaledPower, LeavesUnusualArgumentsToTheCheckedPower) {
  struct Case {
    Real G;
    Extended r;
    Real y;
  };
  const Case cases[] = {
      {1.0f, 0.0L, 2.0f},       {1.0f, -2.0L, 2.0f},      {1.0f, INFINITY, 2.0f}, {1.0f, NAN, 2.0f},
      {1.0f, 2.0L, NAN},        {1.0f, 2.0L, INFINITY},   {1.0f, 2.0L, 65.0f},    {1.0f, 2.0L, -65.0f},
      {INFINITY, 2.0L, 2.0f},   {NAN, 2.0L, 2.0f},        {0.0f, 2.0L, 2.0f},     {1.0f, 1e30L, 4.0f},
      {1.0f, 1e-30L, 4.5f},     {1.0f, 1e4000L, 2.0f},    {1e-30f, 1e-5L, 2.0f},
  };
  for (const Case& c : cases) {
    Real fast = -1.0f;
    EXPECT_FALSE(roundedScaledPower(c.G, c.r, c.y, fast)) << c.G << " " << static_cast<double>(c.r) << " " << c.y;
  }
}

// What the tyre filter stored before there was a fast path.
Real extendedSineRatio(Extended x, Real divisor) { return static_cast<Real>(std::sin(x) / divisor); }

// The filter's arguments OMEGA x SLA on many grids and contact lengths,
// through the first zeros of the sine and beyond, and random products of
// two Reals: every decided value is the extended one, bit for bit.
TEST(RoundedSineRatio, AgreesOnTyreFilterArguments) {
  long decided = 0;
  long total = 0;
  const auto check = [&](Real OMEGA, Real SLA) {
    const Extended x = static_cast<Extended>(OMEGA) * SLA;
    const Real divisor = static_cast<Real>(x);
    if (divisor == 0.0f) return ::testing::AssertionSuccess();
    ++total;
    Real fast = -1.0f;
    if (!roundedSineRatio(x, divisor, fast)) return ::testing::AssertionSuccess();
    ++decided;
    const Real expected = extendedSineRatio(x, divisor);
    if (std::bit_cast<std::uint32_t>(fast) == std::bit_cast<std::uint32_t>(expected)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "OMEGA " << OMEGA << " SLA " << SLA << ": " << fast << ", extended "
                                         << expected;
  };
  for (const Real DOMEGA : {0.0613592f, 0.0306796f, 0.122718f, 0.613592f, 0.00613592f}) {
    for (const Real SLA : {0.1f, 0.05f, 0.15f, 0.2f, 0.3f, 0.5f, 1.0f, 0.01f}) {
      for (Integer I = 2; I <= 2049; ++I) {
        ASSERT_TRUE(check(static_cast<Real>(static_cast<Extended>(I - 1) * DOMEGA), SLA));
      }
    }
  }
  std::mt19937 random(2401033u);
  std::uniform_real_distribution<float> omega(0.0f, 200.0f);
  std::uniform_real_distribution<float> sla(0.0f, 2.0f);
  for (int n = 0; n < 300000; ++n) ASSERT_TRUE(check(omega(random), sla(random)));
  EXPECT_GE(decided, total - total / 10000) << decided << " of " << total;
}

// Arguments near a multiple of pi give tiny sines: still decided exactly
// where the double sine is close enough, left alone where the quotient
// lies on a halfway point.
TEST(RoundedSineRatio, NearZerosOfTheSine) {
  for (int k = 1; k <= 20; ++k) {
    const Real nearest = static_cast<Real>(k * 3.14159265358979323846L);
    Real x = nearest;
    for (int step = 0; step < 8; ++step) x = std::nextafter(x, 0.0f);
    for (int step = 0; step < 17; ++step, x = std::nextafter(x, INFINITY)) {
      Real fast = -1.0f;
      if (roundedSineRatio(x, x, fast)) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(extendedSineRatio(x, x))) << x;
      }
    }
  }
  // sin(x)/1 for x a Real: never near a halfway point of the Reals, it is
  // decided; a divisor that puts the quotient on one is not.
  Real fast = -1.0f;
  EXPECT_TRUE(roundedSineRatio(0.5L, 1.0f, fast));
  EXPECT_EQ(fast, static_cast<Real>(std::sin(0.5L)));
}

// Arguments that a double does not hold, that the checked sine warns about,
// and divisors that are zero or not finite are never decided here.
TEST(RoundedSineRatio, LeavesUnusualArgumentsToTheCheckedSine) {
  const struct {
    Extended x;
    Real divisor;
  } cases[] = {
      {1.0L + 0x1p-60L, 1.0f}, {1e6L, 1.0f},          {-1e6L, 1.0f},       {INFINITY, 1.0f},
      {NAN, 1.0f},             {0.5L, 0.0f},          {0.5L, INFINITY},    {0.5L, NAN},
      {0.0L, 1.0f},            {1e-30L, 1e-30f},
  };
  for (const auto& c : cases) {
    Real fast = -1.0f;
    EXPECT_FALSE(roundedSineRatio(c.x, c.divisor, fast)) << static_cast<double>(c.x) << " " << c.divisor;
  }
}

}  // namespace
}  // namespace niwelak
