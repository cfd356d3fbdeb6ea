#include "program/postproc/statistics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace niwelak {
namespace {

enum : int { MEAN, RMS, STD, MIN, MAX };

std::array<Real, 5> most1(const std::vector<Real>& X) {
  std::array<Real, 5> STAT;
  STAT.fill(-777.0f);
  MOST1(X.data(), static_cast<Integer>(X.size()), STAT.data());
  return STAT;
}

TEST(Most1, ZerosGiveFiveZeros) {
  const std::array<Real, 5> STAT = most1(std::vector<Real>(1024, 0.0f));
  for (Real value : STAT) EXPECT_EQ(value, 0.0f);
}

TEST(Most1, FirstValueSeedsBothExtremes) {
  struct Case { std::vector<Real> X; Real min, max; };
  const Case cases[] = {
      {{5.0f, 1.0f, 2.0f, 3.0f}, 1.0f, 5.0f},     // first value is the largest
      {{-5.0f, 1.0f, 2.0f, 3.0f}, -5.0f, 3.0f},   // first value is the smallest
      {{2.0f, 2.0f, -1.0f, 2.0f}, -1.0f, 2.0f},   // ties change nothing
      {{-0.5f}, -0.5f, -0.5f},                    // a single value is both
  };
  for (const Case& c : cases) {
    const std::array<Real, 5> STAT = most1(c.X);
    EXPECT_EQ(STAT[MIN], c.min) << "first value " << c.X[0];
    EXPECT_EQ(STAT[MAX], c.max) << "first value " << c.X[0];
  }
}

TEST(Most1, RepeatedValueHasNoSpread) {
  // 0.1 is not a binary fraction: the mean square minus the squared mean
  // comes out as rounding noise that may fall below zero.
  for (Real value : {0.1f, -3.7f, 1.0E-3f, 12345.678f}) {
    const std::array<Real, 5> STAT = most1(std::vector<Real>(1024, value));
    EXPECT_EQ(STAT[MIN], value);
    EXPECT_EQ(STAT[MAX], value);
    EXPECT_NEAR(STAT[MEAN], value, std::fabs(value) * 1E-4);
    EXPECT_NEAR(STAT[RMS], std::fabs(value), std::fabs(value) * 1E-4);
    EXPECT_FALSE(std::isnan(STAT[STD])) << value;
    EXPECT_LE(STAT[STD], std::fabs(value) * 1E-2) << value;
  }
}

TEST(Most1, NegativeRoundedVarianceGivesZeroDeviation) {
  // For one value v the mean is v and the mean square is v*v rounded; when
  // that rounding goes down, the difference is negative.
  const Real v = 0.3f;
  ASSERT_LT(static_cast<Extended>(static_cast<Real>(static_cast<Extended>(v) * v)), static_cast<Extended>(v) * v);
  testing::internal::CaptureStderr();
  const std::array<Real, 5> STAT = most1({v});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no warning for the rounding noise";
  EXPECT_EQ(STAT[MEAN], v);
  EXPECT_EQ(STAT[STD], 0.0f);
}

TEST(Most1, SymmetricPairHasDeviationEqualToAmplitude) {
  for (Real a : {0.5f, 0.3f, -2.25f}) {
    std::vector<Real> X;
    for (int i = 0; i < 512; ++i) {
      X.push_back(a);
      X.push_back(-a);
    }
    const std::array<Real, 5> STAT = most1(X);
    EXPECT_EQ(STAT[MEAN], 0.0f) << a;
    EXPECT_NEAR(STAT[RMS], std::fabs(a), std::fabs(a) * 1E-5) << a;
    EXPECT_EQ(STAT[STD], STAT[RMS]) << a;
    EXPECT_EQ(STAT[MIN], -std::fabs(a));
    EXPECT_EQ(STAT[MAX], std::fabs(a));
  }
}

TEST(Most1, DividesByTheNumberOfValues) {
  // 512 ones and 512 zeros: mean 1/2 and deviation 1/2 with the divisor
  // 1024 (not 1023).
  std::vector<Real> X(1024, 0.0f);
  for (int i = 0; i < 512; ++i) X[2 * i] = 1.0f;
  const std::array<Real, 5> STAT = most1(X);
  EXPECT_EQ(STAT[MEAN], 0.5f);
  EXPECT_FLOAT_EQ(STAT[RMS], std::sqrt(0.5f));
  EXPECT_EQ(STAT[STD], 0.5f);
}

TEST(Most1, UsesOnlyTheFirstNValues) {
  const std::vector<Real> X = {1.0f, 3.0f, 100.0f};
  std::array<Real, 5> STAT;
  MOST1(X.data(), 2, STAT.data());
  EXPECT_EQ(STAT[MEAN], 2.0f);
  EXPECT_EQ(STAT[MAX], 3.0f);
}

TEST(Most1, RunningSumsAreRoundedAfterEveryAddition) {
  // 2**24 followed by ones: each one is lost in the rounded sum (and so is
  // each square in the sum of squares), where an extended sum would keep
  // them all.
  std::vector<Real> X(1024, 1.0f);
  X[0] = 16777216.0f;
  const std::array<Real, 5> STAT = most1(X);
  EXPECT_EQ(STAT[MEAN], 16384.0f);                    // 2**24 / 1024
  EXPECT_EQ(STAT[RMS], 524288.0f);                    // sqrt(2**48 / 1024)
  EXPECT_FLOAT_EQ(STAT[STD], std::sqrt(274877906944.0f - 268435456.0f));  // 2**38 - 2**28
  EXPECT_EQ(STAT[MIN], 1.0f);
  EXPECT_EQ(STAT[MAX], 16777216.0f);
}

// Values whose squares need 48 bits and whose mean is far from zero, so that
// every rounding of the routine shows: the running sums after each
// addition, the mean and the mean square when stored, the difference before
// its square root.  The expected figures were worked out in exact rational
// arithmetic, rounding to 24 bits exactly where the routine stores (and to
// 64 bits where an extended intermediate is formed, which changes none of
// them here); each of these alternatives gives other figures: sums kept
// unrounded, squares rounded before they are added, the mean square or the
// mean used unrounded, the squared mean rounded, the difference unrounded,
// a divisor of n - 1.
TEST(Most1, EveryRoundingOfTheArithmeticShows) {
  std::vector<Real> X(192);
  for (Integer I = 1; I <= 192; ++I) X[I - 1] = static_cast<Real>(6000000 + (104959 * I) % 8000009) / 2048.0f;
  const std::array<Real, 5> STAT = most1(X);
  EXPECT_EQ(STAT[MEAN], 4701.43505859375f);
  EXPECT_EQ(STAT[RMS], 4829.35205078125f);
  EXPECT_EQ(STAT[STD], 1104.1513671875f);
  EXPECT_EQ(STAT[MIN], 2958.35400390625f);
  EXPECT_EQ(STAT[MAX], 6824.650390625f);
}

TEST(Most2, EveryRoundingOfTheArithmeticShows) {
  // Layer 2 of A(64, 3, 3) as above; the other layers hold values that would
  // change every figure.
  constexpr Integer M = 64, N = 3, K = 3;
  std::vector<Real> A(M * N * K, -1.0E6f);
  for (Integer J = 1; J <= N; ++J) {
    for (Integer I = 1; I <= M; ++I) {
      A[(I - 1) + M * ((J - 1) + N * 1)] = static_cast<Real>(6000000 + (105003 * (I + 64 * J)) % 8000009) / 2048.0f;
    }
  }
  std::array<Real, 5> STAT;
  MOST2(A.data(), M, N, K, 2, STAT.data());
  EXPECT_EQ(STAT[MEAN], 4811.01806640625f);
  EXPECT_EQ(STAT[RMS], 4956.36572265625f);
  EXPECT_EQ(STAT[STD], 1191.497802734375f);
  EXPECT_EQ(STAT[MIN], 2951.982421875f);
  EXPECT_EQ(STAT[MAX], 6826.283203125f);
}

// The realization grid ZXY(1024, 2, 3) with each trace of each layer
// holding one constant.
struct Grid {
  static constexpr Integer NX = 1024, NY = 2, NL = 3;
  std::vector<Real> ZXY = std::vector<Real>(NX * NY * NL);
  void setTrace(Integer J, Integer L, Real value) {
    for (Integer I = 1; I <= NX; ++I) ZXY[(I - 1) + NX * ((J - 1) + NY * (L - 1))] = value;
  }
  std::array<Real, 5> most2(Integer L) const {
    std::array<Real, 5> STAT;
    MOST2(ZXY.data(), NX, NY, NL, L, STAT.data());
    return STAT;
  }
};

TEST(Most2, CoversBothTracesOfTheChosenLayer) {
  Grid grid;
  grid.setTrace(1, 1, 100.0f);
  grid.setTrace(2, 1, -100.0f);
  grid.setTrace(1, 2, 1.0f);
  grid.setTrace(2, 2, 3.0f);
  grid.setTrace(1, 3, 50.0f);
  grid.setTrace(2, 3, 70.0f);
  // Layer 2: mean 2 over 2048 values, mean square 5, variance 5 - 4.
  const std::array<Real, 5> STAT = grid.most2(2);
  EXPECT_EQ(STAT[MEAN], 2.0f);
  EXPECT_FLOAT_EQ(STAT[RMS], std::sqrt(5.0f));
  EXPECT_EQ(STAT[STD], 1.0f);
  EXPECT_EQ(STAT[MIN], 1.0f);
  EXPECT_EQ(STAT[MAX], 3.0f);

  EXPECT_EQ(grid.most2(1)[MEAN], 0.0f);
  EXPECT_EQ(grid.most2(3)[MEAN], 60.0f);
  EXPECT_EQ(grid.most2(3)[MIN], 50.0f);
}

TEST(Most2, DividesByAllNodesOfTheLayer) {
  // One trace of ones, one of zeros: 1024 / 2048.
  Grid grid;
  grid.setTrace(1, 2, 1.0f);
  const std::array<Real, 5> STAT = grid.most2(2);
  EXPECT_EQ(STAT[MEAN], 0.5f);
  EXPECT_EQ(STAT[STD], 0.5f);
}

TEST(Most2, ZeroLayerGivesFiveZeros) {
  Grid grid;
  grid.setTrace(1, 1, 4.0f);
  grid.setTrace(2, 3, -4.0f);
  for (Real value : grid.most2(2)) EXPECT_EQ(value, 0.0f);
}

TEST(Most2, FirstVisitedValueIsNodeOneOfTraceOne) {
  Grid grid;
  grid.setTrace(1, 3, 2.0f);
  grid.setTrace(2, 3, 1.0f);
  grid.ZXY[0 + Grid::NX * (0 + Grid::NY * 2)] = 9.0f;  // ZXY(1, 1, 3)
  const std::array<Real, 5> STAT = grid.most2(3);
  EXPECT_EQ(STAT[MAX], 9.0f);
  EXPECT_EQ(STAT[MIN], 1.0f);
}

}  // namespace
}  // namespace niwelak
