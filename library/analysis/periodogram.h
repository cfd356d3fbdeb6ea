#pragma once
// The periodogram of a profile in the program's one-sided convention for
// the road spectrum: a profile made by the program from a spectrum G has,
// at line K, |DFT_K|^2 / (N^2 * DOMEGA / 2) = G(OMEGA_K), every phase apart,
// with the same rule at the highest line, which the program fills with its
// full amplitude.
#include <span>
#include <vector>

namespace niwelak::internal {

struct Periodogram {
  double DOMEGA = 0.0;             // line spacing [rad/m]: pi / ((N/2) * H)
  std::vector<double> omega;       // (K-1) * DOMEGA, K = 1 .. N/2 + 1
  std::vector<double> amplitude;   // |DFT_K| / N [m]
  std::vector<double> power;       // amplitude^2 / (DOMEGA / 2) [m^3/rad]
};

// The longest profile transformed: the direct transform costs N^2/2 terms.
inline constexpr std::size_t MAX_PERIODOGRAM_POINTS = 16384;

// Heights z(1..N) at the step H, N even and at most MAX_PERIODOGRAM_POINTS.
// The sums are formed in extended precision, so the transform adds nothing
// measurable to the rounding already in the heights.
Periodogram profilePeriodogram(std::span<const double> heights, double H);

}  // namespace niwelak::internal
