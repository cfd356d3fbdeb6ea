/*
 * Checks the phase generator bit for bit; its state is shared by the whole process, seeded by
 * PHINIT and advanced by PHNEXT. Most tests take their data from one helper that reseeds first, so
 * they do not depend on the order in which they run. The expected values follow from the
 * arithmetic of a step: multiply the state by 3125 in single precision and keep the fraction. The
 * last test compares the whole part found by wholePartOfProduct with an extended-precision
 * truncation.
 */
#include "program/synthesis/phase_generator.h"

#include <gtest/gtest.h>

#include <random>

#include <cmath>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <vector>

namespace niwelak {
namespace {

constexpr float kPi = 3.14159274f;

struct Draw {
  float U;
  float PHI;
};

std::vector<Draw> drawsFromSeed(int count) {
  PHINIT();
  std::vector<Draw> draws;
  for (int n = 0; n < count; ++n) {
    // The state is read after the draw, so U is the value this phase was made from: U = 0.80246
    // gives (2U - 1)*pi = 1.90041.
    const float phi = PHNEXT();
    draws.push_back({phaseState(), phi});
  }
  return draws;
}

TEST(PhaseGenerator, SeedIsTheFloatNearestTo0_123456789) {
  PHINIT();
  EXPECT_EQ(std::bit_cast<std::uint32_t>(phaseState()), 0x3DFCD6EAu);
}

TEST(PhaseGenerator, FirstFiveStatesAndPhases) {
  // The second and later states are m/4096 exactly: 2812, 1580, 1820, 2252.
  const Draw expected[] = {
      {0.802459716796875f, 1.90041053f},
      {2812.0f / 4096.0f, 1.17196131f},
      {1580.0f / 4096.0f, -0.717903018f},
      {1820.0f / 4096.0f, -0.349747628f},
      {2252.0f / 4096.0f, 0.312932104f},
  };
  const auto draws = drawsFromSeed(5);
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n + 1);
    EXPECT_EQ(draws[n].U, expected[n].U);
    EXPECT_EQ(draws[n].PHI, expected[n].PHI);
  }
}

TEST(PhaseGenerator, FromTheSecondDrawTheStateWalksMultiplesOf4096th) {
  const auto draws = drawsFromSeed(1000);
  // The first state times 3125 is 2507.6866; floats of that size are 1/4096 apart, so the fraction
  // becomes 2812/4096. From then on 3125*m stays below 2^24 and the float product is exact, so
  // integers can follow it: 3125*2812 mod 4096 = 1580.
  std::uint32_t m = 2812;
  for (int n = 1; n < 1000; ++n) {
    SCOPED_TRACE(n + 1);
    ASSERT_EQ(draws[n].U, static_cast<float>(m) / 4096.0f);
    m = (3125 * m) % 4096;
  }
}

TEST(PhaseGenerator, RepeatsWithPeriod256FromTheSecondDraw) {
  const auto draws = drawsFromSeed(1024);
  for (int n = 1; n + 256 < 1024; ++n) {
    SCOPED_TRACE(n + 1);
    ASSERT_EQ(draws[n].U, draws[n + 256].U);
    ASSERT_EQ(draws[n].PHI, draws[n + 256].PHI);
  }
  // The first draw is not part of the cycle.
  for (int n = 1; n < 1024; ++n) ASSERT_NE(draws[n].U, draws[0].U);
}

TEST(PhaseGenerator, Takes257DistinctValuesInsideTheOpenUnitInterval) {
  const auto draws = drawsFromSeed(2048);
  std::set<float> states;
  float lowest = 1.0f, highest = 0.0f;
  for (const Draw& d : draws) {
    states.insert(d.U);
    lowest = std::min(lowest, d.U);
    highest = std::max(highest, d.U);
    ASSERT_GT(d.U, 0.0f);
    ASSERT_LT(d.U, 1.0f);
    ASSERT_GT(d.PHI, -kPi);
    ASSERT_LT(d.PHI, kPi);
  }
  // The recurrence keeps m in the form 16k + 12, which allows 256 values from 12/4096 to
  // 4092/4096; the first draw adds the 257th.
  EXPECT_EQ(states.size(), 257u);
  EXPECT_EQ(lowest, 0.0029296875f);
  EXPECT_EQ(highest, 0.9990234375f);
}

TEST(PhaseGenerator, ThirdPassOfA513PointSynthesisDiffersOnlyAtItsFirstLine) {
  // Pass 1 takes draws 1..512 for K = 2..513, pass 3 takes draws 513..1024.
  const auto draws = drawsFromSeed(1024);
  EXPECT_EQ(draws[512].PHI, -0.570640862f);
  EXPECT_NE(draws[512].PHI, draws[0].PHI);
  for (int K = 3; K <= 513; ++K) {
    SCOPED_TRACE(K);
    // Pass 3 starts 512 draws, two full periods, after pass 1. K = 2 is left out because its pass
    // 1 phase is the first draw, which lies outside the cycle.
    ASSERT_EQ(draws[511 + K - 1].PHI, draws[K - 2].PHI);
  }
}

TEST(PhaseGenerator, InitRestartsTheSequence) {
  const auto first = drawsFromSeed(300);
  PHINIT();
  EXPECT_EQ(PHNEXT(), first[0].PHI);
  EXPECT_EQ(PHNEXT(), first[1].PHI);
}

// The whole part taken from the state's bits is the extended trunc of the
// exact product, for every state the generator visits, for states of every
// binade (subnormals and negatives included) and for random bit patterns;
// infinities and NaN are left to the checked trunc.
TEST(PhaseGenerator, WholePartIsTheTruncOfTheExactProduct) {
  const auto check = [](Real u) {
    Extended whole = -1.0L;
    if (!wholePartOfProduct(u, whole)) return ::testing::AssertionFailure() << "refused " << u;
    const Extended expected = std::trunc(static_cast<Extended>(u) * 3125.0L);
    // Negative zero equals zero under ==, so the sign is compared separately.
    if (whole == expected && std::signbit(whole) == std::signbit(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << u << ": " << static_cast<double>(whole) << ", trunc "
                                         << static_cast<double>(expected);
  };
  PHINIT();
  for (int n = 0; n < 200000; ++n) {
    ASSERT_TRUE(check(phaseState()));
    PHNEXT();
  }
  std::mt19937 random(2401036u);
  for (std::uint32_t biased = 0; biased < 255; ++biased) {
    for (int n = 0; n < 200; ++n) {
      // The mask keeps the random sign and fraction bits, and the loop supplies the exponent; 255
      // is excluded because it encodes infinities and NaN.
      const std::uint32_t bits = (biased << 23) | (static_cast<std::uint32_t>(random()) & 0x807FFFFFu);
      ASSERT_TRUE(check(std::bit_cast<Real>(bits)));
    }
  }
  for (const Real u : {0.0f, -0.0f, 1.0f / 3125, 2.0f / 3125, 0.99999994f, 1.0f, 3.0e38f, -3.0e38f, 0x1p-149f}) {
    ASSERT_TRUE(check(u));
  }
  for (const Real u : {INFINITY, -INFINITY, NAN}) {
    Extended whole = -1.0L;
    EXPECT_FALSE(wholePartOfProduct(u, whole)) << u;
  }
}

}  // namespace
}  // namespace niwelak
