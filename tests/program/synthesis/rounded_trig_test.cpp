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

}  // namespace
}  // namespace niwelak
