#include "program/textio/real_digits.h"

#include <array>
#include <bit>

namespace niwelak {
namespace {

constexpr int DIGITS = 18;

// Unsigned 128-bit arithmetic, a compiler extension on the platforms the
// program is built for.
__extension__ typedef unsigned __int128 Uint128;

// A non-negative integer of 192 bits, least significant limb first: wide
// enough for the significand of a Real times 5^63.
struct Wide {
  std::uint64_t limb[3];
};

// 5^0 .. 5^63: the powers that scale the smallest Reals to 18 digits.
constexpr std::array<Wide, 64> POWERS_OF_FIVE = [] {
  std::array<Wide, 64> table{};
  Wide power{{1, 0, 0}};
  for (Wide& entry : table) {
    entry = power;
    Uint128 carry = 0;
    for (std::uint64_t& limb : power.limb) {
      const Uint128 product = static_cast<Uint128>(limb) * 5 + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
  }
  return table;
}();

Wide times(const Wide& a, std::uint32_t factor) {
  Wide product{};
  Uint128 carry = 0;
  for (int i = 0; i < 3; ++i) {
    const Uint128 p = static_cast<Uint128>(a.limb[i]) * factor + carry;
    product.limb[i] = static_cast<std::uint64_t>(p);
    carry = p >> 64;
  }
  return product;
}

// floor(a / 2^shift) for 0 <= shift < 192, when the caller knows it fits in
// 128 bits.
Uint128 shiftedDown(const Wide& a, int shift) {
  const int limbs = shift / 64;
  const int bit = shift % 64;
  std::uint64_t r[2];
  for (int i = 0; i < 2; ++i) {
    const std::uint64_t lo = i + limbs < 3 ? a.limb[i + limbs] : 0;
    const std::uint64_t hi = i + limbs + 1 < 3 ? a.limb[i + limbs + 1] : 0;
    r[i] = bit == 0 ? lo : (lo >> bit) | (hi << (64 - bit));
  }
  return (static_cast<Uint128>(r[1]) << 64) | r[0];
}

constexpr std::uint64_t TEN_TO_17 = 100000000000000000ull;
constexpr std::uint64_t TEN_TO_18 = 1000000000000000000ull;

}  // namespace

// |value| = m x 2^q exactly.  With s = 18 - e, the 18 digits are
// v x 10^s rounded half to even, v x 10^s lying in [10^17, 10^18).  The
// computation takes twice that product, floored, and whether anything was
// floored away: its lowest bit is the half, the rest decide the tie.
DecimalDigits decimalDigits(Real value) {
  DecimalDigits x;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  if (biased == 0 && fraction == 0) return x;
  x.negative = (bits >> 31) != 0;

  const std::uint32_t m = biased == 0 ? fraction : (fraction | 0x800000u);
  const int q = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  // 2^k <= |value| < 2^(k+1), so e is floor(k log10 2) + 1 or one more;
  // 78913 / 2^18 is log10 2 closely enough for every k of a Real.
  const int k = q + std::bit_width(m) - 1;
  int e = ((k * 78913) >> 18) + 1;
  const int s = DIGITS - e;

  Uint128 twice = 0;  // floor(2 x |value| x 10^s)
  bool flooredAway = false;
  if (s >= 0) {
    const int shift = q + 1 + s;  // m x 5^s x 2^shift
    // Up to 5^27 the product fits in 128 bits, and so does the shift: the
    // values a pass prints take this way.
    const bool narrow = s <= 27;
    const Uint128 scaled =
        narrow ? static_cast<Uint128>(m) * POWERS_OF_FIVE[static_cast<std::size_t>(s)].limb[0] : 0;
    const Wide wide = narrow ? Wide{} : times(POWERS_OF_FIVE[static_cast<std::size_t>(s)], m);
    if (shift >= 0) {
      twice = (narrow ? scaled : shiftedDown(wide, 0)) << shift;
    } else {
      twice = narrow ? scaled >> -shift : shiftedDown(wide, -shift);
      // 5^s is odd: the bits shifted out are those of m.
      flooredAway = std::countr_zero(m) < -shift;
    }
  } else {
    // 10^-s = 5^-s x 2^-s, and 2^(q+1+s) is a whole number here.
    const Uint128 numerator = static_cast<Uint128>(m) << (q + 1 + s);
    const std::uint64_t divisor = POWERS_OF_FIVE[static_cast<std::size_t>(-s)].limb[0];
    twice = numerator / divisor;
    flooredAway = numerator % divisor != 0;
  }
  if (twice >= 2 * static_cast<Uint128>(TEN_TO_18)) {
    // e was one too small: one digit fewer, and what it held is floored away.
    if ((twice >> 64) == 0) {
      const auto narrow = static_cast<std::uint64_t>(twice);
      flooredAway = flooredAway || narrow % 10 != 0;
      twice = narrow / 10;
    } else {
      flooredAway = flooredAway || twice % 10 != 0;
      twice /= 10;
    }
    ++e;
  }

  std::uint64_t n = static_cast<std::uint64_t>(twice >> 1);
  const bool half = (twice & 1) != 0;
  if (half && (flooredAway || (n & 1) != 0)) {
    if (++n == TEN_TO_18) {
      n = TEN_TO_17;
      ++e;
    }
  }
  x.n = n;
  x.exponent = e;
  return x;
}

}  // namespace niwelak
