#pragma once
// Whether a profile's heights can be analysed at all.  Every analysis sums
// the heights' squares or what grows like them: a variance sums them, the
// periodogram's lines reach up to N times their sum, and the quarter car
// and the wheel integrate the slopes between heights.  A height so large
// that those sums leave the range of a double would turn every figure into
// an infinity or a NaN, so such a profile is refused before any analysis
// runs, naming the height from which the sums overflow.
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace niwelak::internal {

// The index of the first height that is not a finite number, or from
// which the sum of the squares of the heights, times 64 N for the sums
// built on it, exceeds the largest double; nothing when there is none.
std::optional<std::size_t> firstUnsummableHeight(std::span<const double> heights);

// Why the height at `index` stops the analyses; `shownIndex` is how the
// caller's users count it (from 1 in the tool's messages, from 0 in
// Python's).  "height 7 is not a finite number: nan" or "height 7
// (1e+308 m) is too large: ...".
std::string unsummableHeightReason(std::span<const double> heights, std::size_t index, std::size_t shownIndex);

// Both at once: nothing, or the reason with the height counted from 1.
std::optional<std::string> unsummableHeights(std::span<const double> heights);

}  // namespace niwelak::internal
