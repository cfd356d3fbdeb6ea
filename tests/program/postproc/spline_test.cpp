/*
 * Checks SPLINT, a cubic spline routine for a closed profile, through the coefficients it leaves
 * in caller-owned arrays. Each test builds a SplineTable, calls run() and then reads the results
 * with one-based accessors, so run() has to come before a reader of WPRDX or M. The output arrays
 * start out filled with a sentinel, which shows whether a refused call wrote to them. Expected
 * values come from properties of the spline, such as continuity at the nodes, or from a sine with
 * known derivatives.
 */
#include "program/postproc/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace niwelak {
namespace {

constexpr double EPS = std::numeric_limits<Real>::epsilon();

// One call of SPLINT over the caller-owned arrays, with one-based readers.
struct SplineTable {
  // Members are initialised in declaration order, so N must stay ahead of Y: it counts the
  // ordinates before they are moved away. Six ordinates give N = 5 and 20 entries in WPRDX.
  Integer N;
  Real H;
  std::vector<Real> Y, WPRDX, M, E, G, R;

  SplineTable(Real step, std::vector<Real> ordinates)
      : N(static_cast<Integer>(ordinates.size()) - 1),
        H(step),
        Y(std::move(ordinates)),
        WPRDX(4 * static_cast<std::size_t>(std::max(N, 1)), SENTINEL),
        M(Y.size(), SENTINEL),
        E(Y.size(), SENTINEL),
        G(Y.size(), SENTINEL),
        R(Y.size(), SENTINEL) {}

  void run() { SPLINT(N, N + 1, H, Y.data(), WPRDX.data(), M.data(), E.data(), G.data(), R.data()); }

  // Each interval owns four consecutive entries, highest power first: interval 1 uses WPRDX[0] to
  // [3], interval 2 uses [4] to [7].
  double AK(Integer i) const { return WPRDX[4 * (i - 1) + 0]; }
  double BK(Integer i) const { return WPRDX[4 * (i - 1) + 1]; }
  double CK(Integer i) const { return WPRDX[4 * (i - 1) + 2]; }
  double DK(Integer i) const { return WPRDX[4 * (i - 1) + 3]; }
  double y(Integer i) const { return Y[i - 1]; }

  // Value, slope and curvature of interval i at t, and the size of the
  // terms of the value, which bounds its rounding error.
  double value(Integer i, double t) const { return ((AK(i) * t + BK(i)) * t + CK(i)) * t + DK(i); }
  double slope(Integer i, double t) const { return (3 * AK(i) * t + 2 * BK(i)) * t + CK(i); }
  double curvature(Integer i, double t) const { return 6 * AK(i) * t + 2 * BK(i); }
  double valueScale(Integer i) const {
    const double h = H;
    return std::fabs(AK(i)) * h * h * h + std::fabs(BK(i)) * h * h + std::fabs(CK(i)) * h + std::fabs(DK(i));
  }
  // Nodes 1 and N+1 are the same point of the closed profile, so its neighbours are nodes 2 and N,
  // which lie 2H apart.
  double endSlope() const { return (y(2) - y(N)) / (2.0 * H); }

  static constexpr Real SENTINEL = -12345.0f;
};

// A periodic profile of N intervals with several harmonics, closed by
// Y(N+1) = Y(1).
std::vector<Real> wavyProfile(Integer N) {
  std::vector<Real> Y;
  for (Integer i = 0; i < N; ++i) {
    const double x = 2 * std::numbers::pi * i / N;
    Y.push_back(static_cast<Real>(0.02 * std::sin(x) + 0.007 * std::cos(3 * x + 0.4) + 0.003 * std::sin(7 * x)));
  }
  // Copying the first value closes the profile exactly; a sine evaluated at a rounded 2 pi would
  // not give exactly zero.
  Y.push_back(Y.front());
  return Y;
}

TEST(Splint, ReproducesEveryOrdinateAtBothEndsOfEveryInterval) {
  for (Integer N : {3, 4, 17, 1024}) {
    SplineTable table(0.1f, wavyProfile(N));
    table.run();
    for (Integer i = 1; i <= N; ++i) {
      EXPECT_EQ(table.DK(i), table.y(i)) << "N = " << N << ", i = " << i;
      // The terms can cancel to a small sum, so the tolerance follows their size and not that of
      // the ordinate.
      EXPECT_NEAR(table.value(i, table.H), table.y(i + 1), 8 * EPS * table.valueScale(i))
          << "N = " << N << ", i = " << i;
    }
  }
}

TEST(Splint, SlopeAndCurvatureAreContinuousAtInteriorNodes) {
  SplineTable table(0.25f, wavyProfile(40));
  table.run();
  for (Integer i = 1; i < table.N; ++i) {
    EXPECT_NEAR(table.slope(i, table.H), table.CK(i + 1), 1E-5) << "node " << i + 1;
    EXPECT_NEAR(table.curvature(i, table.H), table.curvature(i + 1, 0.0), 1E-5) << "node " << i + 1;
    // The curvature at t = 0 is 2*BK, so equality without a tolerance requires BK to be exactly
    // half of M.
    EXPECT_EQ(table.curvature(i, 0.0), table.M[i - 1]) << "node " << i;
  }
}

TEST(Splint, SlopeAtBothEndsIsTheSlopeAcrossTheSeam) {
  for (Integer N : {3, 17, 1024}) {
    SplineTable table(0.1f, wavyProfile(N));
    table.run();
    EXPECT_NEAR(table.CK(1), table.endSlope(), 1E-5) << "N = " << N;
    EXPECT_NEAR(table.slope(N, table.H), table.endSlope(), 1E-5) << "N = " << N;
  }
}

TEST(Splint, EqualOrdinatesGiveAFlatSpline) {
  SplineTable table(0.1f, std::vector<Real>(11, 0.3f));
  table.run();
  for (Integer i = 1; i <= table.N; ++i) {
    EXPECT_EQ(table.AK(i), 0.0) << i;
    EXPECT_EQ(table.BK(i), 0.0) << i;
    EXPECT_EQ(table.CK(i), 0.0) << i;
    EXPECT_EQ(table.DK(i), 0.3f) << i;
  }
  for (Real m : table.M) EXPECT_EQ(m, 0.0f);
}

TEST(Splint, OnePeriodOfASineHasItsDerivatives) {
  // Y = sin(2 pi x / L) over L = N*H: second derivatives -(2 pi/L)**2 sin,
  // slopes (2 pi/L) cos.
  constexpr Integer N = 1024;
  const Real H = 0.1f;
  const double L = N * static_cast<double>(H);
  const double k = 2 * std::numbers::pi / L;
  std::vector<Real> Y;
  for (Integer i = 0; i < N; ++i) Y.push_back(static_cast<Real>(std::sin(2 * std::numbers::pi * i / N)));
  Y.push_back(Y.front());
  SplineTable table(H, Y);
  table.run();
  for (Integer i = 1; i <= N; ++i) {
    const double x = 2 * std::numbers::pi * (i - 1) / N;
    // Rounding an ordinate near 1 shifts it by up to 3E-8. A second difference divides that by H*H
    // = 0.01, giving about 3E-6 against k*k = 0.0038, while a slope divides by H alone; hence the
    // looser bound on M.
    EXPECT_NEAR(table.M[i - 1], -k * k * std::sin(x), 0.01 * k * k) << i;
    EXPECT_NEAR(table.CK(i), k * std::cos(x), 1E-4 * k) << i;
  }
  EXPECT_NEAR(table.M[N], table.M[0], 0.01 * k * k);
}

TEST(Splint, RefusesFewerThanThreeIntervalsWithoutTouchingAnyArray) {
  for (Integer N : {2, 1, 0, -1}) {
    SplineTable table(0.1f, std::vector<Real>(6, 1.0f));
    // N is lowered after the arrays were sized for six ordinates, so a small stray write would
    // still land inside them and show as a lost sentinel.
    table.N = N;
    const std::vector<Real> untouched(table.M.size(), SplineTable::SENTINEL);
    const std::vector<Real> untouchedTable(table.WPRDX.size(), SplineTable::SENTINEL);
    testing::internal::CaptureStdout();
    table.run();
    // The message record, its leading blank turned into CR LF, and the three
    // empty records of the closing slashes.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\r\nZLE DOBRANA ( ZA MALA ) LICZBA DANYCH N\r\n\r\n\r\n")
        << "N = " << N;
    EXPECT_EQ(table.WPRDX, untouchedTable) << "N = " << N;
    EXPECT_EQ(table.M, untouched) << "N = " << N;
    EXPECT_EQ(table.E, untouched) << "N = " << N;
    EXPECT_EQ(table.G, untouched) << "N = " << N;
    EXPECT_EQ(table.R, untouched) << "N = " << N;
  }
}

}  // namespace
}  // namespace niwelak
