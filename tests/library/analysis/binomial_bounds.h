#pragma once
// Bounds on how often an interval may miss over many independent trials.
#include <cmath>
#include <vector>

namespace niwelak::internal::testing {

// The counts k of n trials of chance p outside which the binomial
// distribution puts at most `risk` on either side.
struct Counts {
  int low, high;
};

inline Counts binomialBounds(int n, double p, double risk) {
  std::vector<double> pmf(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    pmf[static_cast<std::size_t>(k)] = std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                                                k * std::log(p) + (n - k) * std::log1p(-p));
  }
  Counts c{0, n};
  for (double tail = 0; c.low < n && tail + pmf[static_cast<std::size_t>(c.low)] <= risk; ++c.low) {
    tail += pmf[static_cast<std::size_t>(c.low)];
  }
  for (double tail = 0; c.high > 0 && tail + pmf[static_cast<std::size_t>(c.high)] <= risk; --c.high) {
    tail += pmf[static_cast<std::size_t>(c.high)];
  }
  return c;
}

}  // namespace niwelak::internal::testing
