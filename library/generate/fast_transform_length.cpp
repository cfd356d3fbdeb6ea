#include "library/generate/fast_transform_length.h"

#include <initializer_list>

namespace niwelak::generate {

bool isFastTransformLength(std::uint64_t points) {
  if (points < 2 || points % 2 != 0) {
    return false;
  }
  for (const std::uint64_t prime : {2u, 3u, 5u, 7u}) {
    while (points % prime == 0) {
      points /= prime;
    }
  }
  return points == 1;
}

std::uint64_t fastTransformLength(std::uint64_t atLeast) {
  // 7-smooth numbers are dense (the gap after n is far below n / 100 for any
  // length that fits in memory), so a plain walk upward is quick.
  std::uint64_t n = atLeast < 2 ? 2 : atLeast + atLeast % 2;
  while (!isFastTransformLength(n)) {
    n += 2;
  }
  return n;
}

}  // namespace niwelak::generate
