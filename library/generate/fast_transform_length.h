#pragma once
// Road lengths in points that the real inverse transform handles at full
// speed: even numbers with no prime factor above 7.  Even, so that the
// spectrum ends on a real Nyquist line as in the interactive program.
#include <cstdint>

namespace niwelak::generate {

bool isFastTransformLength(std::uint64_t points);

// The smallest fast length not below `atLeast` (at least 2).
std::uint64_t fastTransformLength(std::uint64_t atLeast);

}  // namespace niwelak::generate
