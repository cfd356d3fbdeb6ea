#include "program/postproc/slope_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace niwelak {
namespace {

constexpr Integer NX = 1024, NY = 2;

struct Grid {
  std::vector<Real> ZXY = std::vector<Real>(NX * NY * 3, -999.0f);
  Real& z(Integer I, Integer J, Integer L) { return ZXY[(I - 1) + NX * ((J - 1) + NY * (L - 1))]; }
};

TEST(SlopeLayers, AlongTheTraceIsThePeriodicCentralDifference) {
  // For sin(k x) the central difference over +-H is exactly
  // cos(k x) * sin(k H) / H, close to the derivative k cos(k x); nodes 1 and
  // NX see across the seam of the period.
  const Real H = 0.1f;
  for (int periods : {1, 5, 64}) {
    Grid grid;
    const double k = 2 * std::numbers::pi * periods / (NX * static_cast<double>(H));
    for (Integer J = 1; J <= NY; ++J) {
      for (Integer I = 1; I <= NX; ++I) {
        grid.z(I, J, 1) = static_cast<Real>(0.01 * J * std::sin(k * (I - 1) * H));
      }
    }
    fillSlopeLayers(grid.ZXY.data(), NX, NY, H, 0.7f);
    for (Integer J = 1; J <= NY; ++J) {
      for (Integer I = 1; I <= NX; ++I) {
        const double x = k * (I - 1) * H;
        const double difference = 0.01 * J * std::cos(x) * std::sin(k * H) / H;
        EXPECT_NEAR(grid.z(I, J, 2), difference, 2E-6) << "periods " << periods << ", node " << I << ", trace " << J;
        EXPECT_NEAR(grid.z(I, J, 2), 0.01 * J * k * std::cos(x), 0.01 * k * (k * H) * (k * H))
            << "periods " << periods << ", node " << I << ", trace " << J;
      }
    }
  }
}

TEST(SlopeLayers, AcrossTheTracesBothTracesGetTheOneDifference) {
  // Heights of binary fractions keep the difference exact: the second trace
  // lies 0.35 m higher than the first at every node.
  Grid grid;
  for (Integer I = 1; I <= NX; ++I) {
    grid.z(I, 1, 1) = 0.25f * static_cast<Real>(I % 37) - 4.0f;
    grid.z(I, 2, 1) = grid.z(I, 1, 1) + 0.375f;
  }
  const Real DEY = 0.75f;
  fillSlopeLayers(grid.ZXY.data(), NX, NY, 0.1f, DEY);
  for (Integer I = 1; I <= NX; ++I) {
    EXPECT_EQ(grid.z(I, 1, 3), 0.5f) << "node " << I;
    EXPECT_EQ(grid.z(I, 2, 3), 0.5f) << "node " << I;
  }
}

TEST(SlopeLayers, LeavesTheHeightsAsTheyWere) {
  Grid grid;
  for (Integer J = 1; J <= NY; ++J) {
    for (Integer I = 1; I <= NX; ++I) grid.z(I, J, 1) = static_cast<Real>(I * J) * 1.0E-3f;
  }
  const std::vector<Real> heights(grid.ZXY.begin(), grid.ZXY.begin() + NX * NY);
  fillSlopeLayers(grid.ZXY.data(), NX, NY, 0.1f, 0.7f);
  EXPECT_TRUE(std::equal(heights.begin(), heights.end(), grid.ZXY.begin()));
  // A ramp: the slope along x is 1e-3 per node step except across the seam.
  EXPECT_NEAR(grid.z(500, 2, 2), 2 * 1.0E-3 / 0.1, 1E-5);
  EXPECT_NEAR(grid.z(1, 1, 2), (2 - 1024) * 1.0E-3 / 0.2, 1E-4);
  EXPECT_NEAR(grid.z(1024, 1, 2), (1 - 1023) * 1.0E-3 / 0.2, 1E-4);
}

}  // namespace
}  // namespace niwelak
