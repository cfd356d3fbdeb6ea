#include "library/analysis/height_range.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace niwelak::internal {

std::optional<std::size_t> firstUnsummableHeight(std::span<const double> heights) {
  if (heights.empty()) return std::nullopt;
  // The margin of 64 N covers the periodogram's N (a line is at most N
  // times the sum of squares) and the small factors of the slopes and
  // the averages taken over them.
  const double bound = std::numeric_limits<double>::max() / (64.0 * static_cast<double>(heights.size()));
  double squares = 0.0;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const double z = heights[i];
    if (!std::isfinite(z)) return i;
    squares += z * z;  // an infinity once z*z alone overflows, which fails the test below as well
    if (!(squares <= bound)) return i;
  }
  return std::nullopt;
}

std::string unsummableHeightReason(std::span<const double> heights, std::size_t index, std::size_t shownIndex) {
  const double z = heights[index];
  if (!std::isfinite(z)) return fmt::format("height {} is not a finite number: {}", shownIndex, z);
  return fmt::format(
      "height {} ({:g} m) is too large: from it on the sums of the squares of the {} heights overflow the range "
      "of the numbers the analyses compute with",
      shownIndex, z, heights.size());
}

std::optional<std::string> unsummableHeights(std::span<const double> heights) {
  const auto at = firstUnsummableHeight(heights);
  if (!at) return std::nullopt;
  return unsummableHeightReason(heights, *at, *at + 1);
}

}  // namespace niwelak::internal
