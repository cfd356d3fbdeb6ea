// The whole part that the phase generator takes of its product, from the
// bits of the state.
#include <bit>
#include <cstdint>

#include "program/synthesis/phase_generator.h"

namespace niwelak {

bool wholePartOfProduct(Real u, Extended& whole) {
  const auto bits = std::bit_cast<std::uint32_t>(u);
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  if (biased == 0xFF) return false;
  const std::uint64_t m = biased == 0 ? (bits & 0x7FFFFFu) : ((bits & 0x7FFFFFu) | 0x800000u);
  const int q = biased == 0 ? -149 : biased - 150;  // |u| = m x 2^q
  // |u| x 3125 = (m x 3125) x 2^q, the integer m x 3125 below 2^36: a whole
  // number for q >= 0 (exact in extended precision up to 2^64 x 2^103),
  // else that integer shifted down.
  const std::uint64_t scaled = m * 3125u;
  Extended magnitude = 0.0L;
  if (q >= 0) {
    magnitude = static_cast<Extended>(scaled);
    for (int i = 0; i < q; ++i) magnitude *= 2;
  } else if (q > -64) {
    magnitude = static_cast<Extended>(scaled >> -q);
  }
  whole = (bits >> 31) != 0 ? -magnitude : magnitude;
  return true;
}

}  // namespace niwelak
