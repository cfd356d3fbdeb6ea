#pragma once
// Welch's estimate of a profile's one-sided displacement PSD, the
// alternative to the band-averaged estimate of psd_estimate.h: the profile
// is cut into segments of L points that overlap by half, each segment's
// mean is taken out and it is shaped by the periodic Hann window
// w(j) = (1 - cos(2 pi j / L)) / 2, and the periodograms of the segments,
// scaled by the window's power, are averaged line by line.  A tail shorter
// than half a segment is left out.
//
// At each line the estimate of a Gaussian road is its expectation (the
// PSD seen through the window's spectral response, 1.5 lines wide) times
// chi-square over its degrees of freedom, which the overlap brings below
// twice the number of segments K:
//   nu = 2 K / (1 + 2 sum_{m=1}^{K-1} (1 - m/K) rho_m),
//   rho_m = (sum_j w(j) w(j + m L/2))^2 / (sum_j w(j)^2)^2,
// the correlation of two segments' periodograms m half segments apart:
// for the Hann window at half overlap rho_1 = (1/6)^2 and the others are
// 0, so 15 segments give 28.5 degrees of freedom rather than 30.  The interval
// follows from chi-square with nu degrees of freedom: exact where the PSD
// is flat across the window's response, the closer the steeper it is
// elsewhere.
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "niwelak/psd.h"

namespace niwelak::internal {

struct WelchOptions {
  std::size_t segmentPoints = 0;  // L, even; 0 for the default: the even number at most an eighth of the profile
  double confidence = 0.95;
};

// The public estimate by Welch's method, sampled: its rows are the lines
// 1 .. L/2 - 1 (the mean and the real highest line are left out), spaced
// by DOMEGA = 2 pi / (L step) [rad/m], each with the degrees of freedom
// nu, `dof`.  Nothing, with the reason in `why`, when the segment does
// not fit the profile or has fewer than 4 points, or the step is not
// positive.
std::optional<niwelak::PsdEstimate> welchPsd(std::span<const double> heights, double step,
                                             const WelchOptions& options, std::string& why);

}  // namespace niwelak::internal
