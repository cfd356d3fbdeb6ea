// The sines and cosines the synthesis stores are the extended-precision
// values rounded to Reals, whichever way they are computed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "program/synthesis/phase_generator.h"
#include "program/synthesis/rounded_trig.h"

namespace niwelak {
namespace {

std::uint32_t bits(Real x) { return std::bit_cast<std::uint32_t>(x); }

// Every twiddle angle of every transform of a power-of-two length up to
// 2^16, with the transform's own pi.
TEST(RoundedTrig, EveryTwiddleFactorIsTheRoundedExtendedValue) {
  const Real PI = 3.14159250f;
  for (Integer N = 2; N <= 65536; N *= 2) {
    for (Integer LE1 = N / 2; LE1 >= 1; LE1 /= 2) {
      const Real ARG = static_cast<Real>(static_cast<Extended>(PI) / LE1);
      for (Integer J = 1; J <= LE1; ++J) {
        const Extended theta = static_cast<Extended>(J - 1) * ARG;
        const Real rounded = static_cast<Real>(theta);
        ASSERT_EQ(bits(roundedCos(rounded)), bits(static_cast<Real>(std::cos(static_cast<Extended>(rounded)))))
            << "N " << N << " J " << J;
        ASSERT_EQ(bits(roundedSin(theta)), bits(static_cast<Real>(std::sin(theta)))) << "N " << N << " J " << J;
      }
    }
  }
}

// Every phase the generator gives, times amplitudes over the whole range a
// spectrum line can take, and random phases besides.
TEST(RoundedTrig, ScaledPhaseIsTheRoundedExtendedProduct) {
  std::mt19937_64 draw(7);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-140, 40);
  std::uniform_real_distribution<float> anyPhase(-3.14159274f, 3.14159274f);
  PHINIT();
  for (int i = 0; i < 300000; ++i) {
    const Real PHI = i < 512 ? PHNEXT() : anyPhase(draw);
    const Real A = std::ldexp(mantissa(draw), exponent(draw));
    const Extended s = std::sin(static_cast<Extended>(PHI)), c = std::cos(static_cast<Extended>(PHI));
    ASSERT_EQ(bits(roundedScaledSin(A, PHI)), bits(static_cast<Real>(A * s))) << A << " " << PHI;
    ASSERT_EQ(bits(roundedScaledCos(A, PHI)), bits(static_cast<Real>(A * c))) << A << " " << PHI;
  }
  EXPECT_EQ(bits(roundedScaledSin(0.0f, 1.0f)), bits(0.0f));
}

// Where double precision cannot decide, the extended value itself is
// rounded: beyond the small angles, and for an argument that double
// precision does not hold.
TEST(RoundedTrig, LargeAndExtendedArgumentsTakeTheExtendedPath) {
  for (const Extended x : {Extended{1000.25L}, Extended{0.1L}, Extended{-3.0L} + 0x1p-60L}) {
    EXPECT_EQ(bits(roundedSin(x)), bits(static_cast<Real>(std::sin(x)))) << static_cast<double>(x);
    EXPECT_EQ(bits(roundedCos(x)), bits(static_cast<Real>(std::cos(x)))) << static_cast<double>(x);
  }
}

// The coherence factors of every line of several grids and coherences, and
// random exponents: a decided exponential is the extended one rounded, bit
// for bit, and nearly every argument up to 80 is decided; the arguments at
// which the checked exponential warns never are.
TEST(RoundedTrig, DecidedExponentialIsTheRoundedExtendedValue) {
  long decided = 0;
  long total = 0;
  const auto check = [&](Real x) {
    // Beyond 80 the checked exponential is near its warnings: never decided.
    if (std::fabs(x) <= 80.0f) ++total;
    Real fast = -1.0f;
    if (!roundedExp(x, fast)) return true;
    ++decided;
    return std::fabs(x) <= 80.0f && bits(fast) == bits(static_cast<Real>(std::exp(static_cast<Extended>(x))));
  };
  for (const Real DOMEGA : {0.0613592f, 0.0306796f, 0.122718f, 0.613592f}) {
    for (const Real COHEXP : {-0.14f, -0.7f, -0.01f, -1.4f, -7.0f, -0.35f}) {
      Real OM = 0.0f;
      for (Integer K = 2; K <= 1025; ++K) {
        const Extended om = static_cast<Extended>(OM) + DOMEGA;
        const Real x = static_cast<Real>(om * COHEXP);
        OM = static_cast<Real>(om);
        ASSERT_TRUE(check(x)) << x;
      }
    }
  }
  std::mt19937 draw(2401034u);
  std::uniform_real_distribution<float> exponent(-80.0f, 80.0f);
  for (int n = 0; n < 300000; ++n) {
    const Real x = exponent(draw);
    ASSERT_TRUE(check(x)) << x;
  }
  EXPECT_GE(decided, total - total / 10000) << decided << " of " << total;
  for (const Real x : {88.7228394f, -88.7228394f, 100.0f, -1000.0f, INFINITY, -INFINITY, NAN, 80.5f}) {
    Real fast = -1.0f;
    EXPECT_FALSE(roundedExp(x, fast)) << x;
    EXPECT_EQ(fast, -1.0f);
  }
}

// The independent share of a line, Real(G S (1 - e^2x)) with e^x, its
// square and the difference in extended precision: where decided, the same
// bits, over spectrum levels, scales and coherence exponents from tiny to
// large; never decided for x >= 0 or where the checked exponential warns.
TEST(RoundedTrig, DecidedRemainderIsTheRoundedExtendedValue) {
  const auto extended = [](Real G, Real S, Real x) {
    const Extended gamma = std::exp(static_cast<Extended>(x));
    return static_cast<Real>(static_cast<Extended>(G) * S * (1.0L - gamma * gamma));
  };
  std::mt19937 draw(2401035u);
  std::uniform_real_distribution<float> logLevel(-14.0f, 0.0f);
  std::uniform_real_distribution<float> logExponent(-9.0f, 1.9f);
  long decided = 0;
  long total = 0;
  for (int n = 0; n < 400000; ++n) {
    const Real G = std::pow(10.0f, logLevel(draw));
    const Real S = std::pow(10.0f, logLevel(draw) / 7);
    const Real x = -std::pow(10.0f, logExponent(draw));
    Real fast = -1.0f;
    // Exponents as a pass forms them, |x| >= 1e-3, are nearly all decided;
    // nearer zero 1 - e^2x cancels and more are left over.
    const bool usual = x <= -1e-3f;
    if (usual) ++total;
    if (!roundedRemainder(G, S, x, fast)) continue;
    if (usual) ++decided;
    ASSERT_EQ(bits(fast), bits(extended(G, S, x))) << G << " " << S << " " << x;
  }
  EXPECT_GE(decided, total - total / 1000) << decided << " of " << total;
  for (const Real x : {0.0f, -0.0f, 1.0f, 1e-30f, -80.5f, -100.0f, NAN, -INFINITY, INFINITY}) {
    Real fast = -1.0f;
    EXPECT_FALSE(roundedRemainder(1e-5f, 0.03f, x, fast)) << x;
    EXPECT_EQ(fast, -1.0f);
  }
  Real fast = -1.0f;
  EXPECT_FALSE(roundedRemainder(0.0f, 0.03f, -0.5f, fast));
  EXPECT_FALSE(roundedRemainder(INFINITY, 0.03f, -0.5f, fast));
  EXPECT_FALSE(roundedRemainder(1e-5f, NAN, -0.5f, fast));
  // An exponent so small that 1 - e^2x loses its digits to cancellation.
  EXPECT_FALSE(roundedRemainder(1e-5f, 0.03f, -1e-12f, fast));
}

// Levels whose share lies within 2^-47 of a point halfway between two
// Reals, found by trying level after level: at that distance the double
// result is within its error bound of the halfway point, so some must be
// left to the extended computation, and any decided must still be right.
TEST(RoundedTrig, RemainderNearAHalfwayPointIsLeftToTheExtendedPath) {
  const Real S = 0.0306796f;
  const Real x = -0.3f;
  const double t = 1.0 - std::exp(2.0 * static_cast<double>(x));
  int found = 0;
  int refused = 0;
  for (std::uint32_t pattern = 0x37000000u; pattern < 0x37000000u + (1u << 23); ++pattern) {
    const Real G = std::bit_cast<Real>(pattern);
    const double a = static_cast<double>(G) * static_cast<double>(S) * t;
    const Real r = static_cast<Real>(a);
    const Real other = std::nextafter(r, a >= static_cast<double>(r) ? INFINITY : -INFINITY);
    const double halfway = (static_cast<double>(r) + static_cast<double>(other)) / 2;
    if (std::fabs(a - halfway) >= 0x1p-47 * std::fabs(a)) continue;
    ++found;
    Real fast = -1.0f;
    if (!roundedRemainder(G, S, x, fast)) {
      ++refused;
      continue;
    }
    const Extended gamma = std::exp(static_cast<Extended>(x));
    EXPECT_EQ(bits(fast), bits(static_cast<Real>(static_cast<Extended>(G) * S * (1.0L - gamma * gamma)))) << G;
  }
  EXPECT_GE(found, 3);
  EXPECT_GE(refused, 1) << found;
}

}  // namespace
}  // namespace niwelak
