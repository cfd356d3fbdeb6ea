#include "library/generate/fast_transform_length.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace niwelak::generate {
namespace {

struct LengthCase {
  std::uint64_t atLeast;
  std::uint64_t expected;
};

// Each expected length is the next even number whose prime factors are all
// at most 7, found by hand: 1025 -> 1026 = 2 27 19, ... 1050 = 2 3 25 7.
TEST(FastTransformLength, RoundsUpToTheNextEvenSevenSmoothNumber) {
  const LengthCase cases[] = {
      {0, 2}, {1, 2}, {2, 2}, {3, 4}, {11, 12}, {13, 14}, {22, 24},
      {945, 960},  // odd and 7-smooth itself: not a length, since odd
      {1023, 1024}, {1024, 1024}, {1025, 1050}, {(1u << 24) - 1, 1u << 24},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fastTransformLength(c.atLeast), c.expected) << "at least " << c.atLeast;
    EXPECT_TRUE(isFastTransformLength(c.expected));
  }
}

TEST(FastTransformLength, RefusesOddLengthsAndLargePrimeFactors) {
  for (const std::uint64_t n : {0u, 1u, 945u, 22u, 1026u, 2u * 11u * 13u}) {
    EXPECT_FALSE(isFastTransformLength(n)) << n;
  }
}

}  // namespace
}  // namespace niwelak::generate
