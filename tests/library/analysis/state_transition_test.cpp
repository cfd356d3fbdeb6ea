// The held-input step of a linear system against closed forms.
#include "library/analysis/state_transition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace niwelak::internal {
namespace {

TEST(StateTransition, ExponentialsOfKnownMatrices) {
  // An oscillator: a rotation by w T, over many turns (many squarings).
  for (double wT : {1e-6, 0.3, 2.0, 150.0}) {
    const SquareMatrix e = matrixExponential({2, {0.0, wT, -wT, 0.0}});
    EXPECT_NEAR(e(0, 0), std::cos(wT), 1e-13 * std::max(1.0, wT));
    EXPECT_NEAR(e(0, 1), std::sin(wT), 1e-13 * std::max(1.0, wT));
    EXPECT_NEAR(e(1, 0), -std::sin(wT), 1e-13 * std::max(1.0, wT));
  }
  // A Jordan block: e^(aT) [[1, T], [0, 1]].
  const double a = -3.0, T = 2.5;
  const SquareMatrix j = matrixExponential({2, {a * T, T, 0.0, a * T}});
  EXPECT_NEAR(j(0, 0) / std::exp(a * T), 1.0, 1e-14);
  EXPECT_NEAR(j(0, 1) / (T * std::exp(a * T)), 1.0, 1e-14);
  EXPECT_EQ(j(1, 0), 0.0);
  EXPECT_THROW(matrixExponential({2, {0.0, 1.0, 2.0}}), std::invalid_argument);
  EXPECT_THROW(matrixExponential({1, {std::nan("")}}), std::invalid_argument);
}

// x' = -a x + b u with u held: x(T) = e^(-aT) x(0) + b (1 - e^(-aT)) / a u;
// and a double integrator x'' = u: Gamma = (T^2 / 2, T).
TEST(StateTransition, HeldInputStepsOfKnownSystems) {
  for (double T : {1e-4, 0.01, 1.0, 40.0}) {
    const double a = 7.0, b = 3.0;
    const HeldInputStep s = heldInputStep({1, {-a}}, {b}, T);
    EXPECT_NEAR(s.Phi(0, 0), std::exp(-a * T), 1e-15);
    EXPECT_NEAR(s.Gamma[0] / (b * -std::expm1(-a * T) / a), 1.0, 1e-13);
    const HeldInputStep d = heldInputStep({2, {0.0, 1.0, 0.0, 0.0}}, {0.0, 1.0}, T);
    EXPECT_NEAR(d.Gamma[0] / (T * T / 2), 1.0, 1e-14);
    EXPECT_NEAR(d.Gamma[1] / T, 1.0, 1e-14);
    EXPECT_NEAR(d.Phi(0, 1) / T, 1.0, 1e-14);
  }
}

}  // namespace
}  // namespace niwelak::internal
