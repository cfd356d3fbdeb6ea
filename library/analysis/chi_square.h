#pragma once
// The chi-square distribution, for the confidence intervals of spectral
// estimates: an average of M periodogram lines of a road with random
// amplitudes is its PSD times chi-square with 2M degrees of freedom over 2M.
namespace niwelak::internal {

// The regularized incomplete gamma functions P(a, x) and Q(a, x) = 1 - P,
// a > 0, x >= 0, each to about 1e-13 relative where it is not far below
// 1e-300 (both are computed directly, neither as 1 minus the other).
double regularizedGammaP(double a, double x);
double regularizedGammaQ(double a, double x);

// The x with P(chi-square with `dof` degrees of freedom <= x) = probability,
// for 0 < probability < 1 and dof > 0.
double chiSquareQuantile(double dof, double probability);

}  // namespace niwelak::internal
