#pragma once
// The rendering of reals into F and E fields as it stood before its fast
// paths: digit strings from wide products, then rounding and layout digit by
// digit.  Kept here unchanged as the reference that the program's rendering
// must match byte for byte.  Only its names are new: it lives in its own
// namespace, and its functions are inline so that a test can include it.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "program/textio/field_render.h"
#include "program/textio/numbers.h"
#include "program/textio/real_digits.h"

namespace niwelak::reference {
namespace exact {

inline constexpr int DIGITS = 18;

// Unsigned 128-bit arithmetic, a compiler extension on the platforms the
// program is built for.
__extension__ typedef unsigned __int128 Uint128;

// A non-negative integer of 192 bits, least significant limb first: wide
// enough for the significand of a Real times 5^63.
struct Wide {
  std::uint64_t limb[3];
};

// 5^0 .. 5^63: the powers that scale the smallest Reals to 18 digits.
inline constexpr std::array<Wide, 64> POWERS_OF_FIVE = [] {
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

inline Wide times(const Wide& a, std::uint32_t factor) {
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
inline Uint128 shiftedDown(const Wide& a, int shift) {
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

inline constexpr std::uint64_t TEN_TO_17 = 100000000000000000ull;
inline constexpr std::uint64_t TEN_TO_18 = 1000000000000000000ull;

}  // namespace exact


// |value| = m x 2^q exactly.  With s = 18 - e, the 18 digits are
// v x 10^s rounded half to even, v x 10^s lying in [10^17, 10^18).  The
// computation takes twice that product, floored, and whether anything was
// floored away: its lowest bit is the half, the rest decide the tie.
inline DecimalDigits decimalDigits(Real value) {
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
  const int s = exact::DIGITS - e;

  exact::Uint128 twice = 0;  // floor(2 x |value| x 10^s)
  bool flooredAway = false;
  if (s >= 0) {
    const int shift = q + 1 + s;  // m x 5^s x 2^shift
    // Up to 5^27 the product fits in 128 bits, and so does the shift: the
    // values a pass prints take this way.
    const bool narrow = s <= 27;
    const exact::Uint128 scaled =
        narrow ? static_cast<exact::Uint128>(m) * exact::POWERS_OF_FIVE[static_cast<std::size_t>(s)].limb[0] : 0;
    const exact::Wide wide = narrow ? exact::Wide{} : exact::times(exact::POWERS_OF_FIVE[static_cast<std::size_t>(s)], m);
    if (shift >= 0) {
      twice = (narrow ? scaled : exact::shiftedDown(wide, 0)) << shift;
    } else {
      twice = narrow ? scaled >> -shift : exact::shiftedDown(wide, -shift);
      // 5^s is odd: the bits shifted out are those of m.
      flooredAway = std::countr_zero(m) < -shift;
    }
  } else {
    // 10^-s = 5^-s x 2^-s, and 2^(q+1+s) is a whole number here.
    const exact::Uint128 numerator = static_cast<exact::Uint128>(m) << (q + 1 + s);
    const std::uint64_t divisor = exact::POWERS_OF_FIVE[static_cast<std::size_t>(-s)].limb[0];
    twice = numerator / divisor;
    flooredAway = numerator % divisor != 0;
  }
  if (twice >= 2 * static_cast<exact::Uint128>(exact::TEN_TO_18)) {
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
    if (++n == exact::TEN_TO_18) {
      n = exact::TEN_TO_17;
      ++e;
    }
  }
  x.n = n;
  x.exponent = e;
  return x;
}


namespace layout {

// A Real never shows more significant digits than this; later positions of a
// field print 0.
inline constexpr int SHOWN_DIGITS = 9;

inline void fill(char* field, int w, char c) { std::memset(field, c, static_cast<std::size_t>(w)); }

// Fills the field for a value that has no digits.  Returns false for a finite
// value, which leaves the field untouched.
inline bool renderNonFinite(Real value, int w, char* field) {
  if (std::isnan(value)) {
    fill(field, w, '?');
  } else if (std::isinf(value)) {
    fill(field, w, value > 0 ? '+' : '-');
  } else {
    return false;
  }
  return true;
}

// 10^0 .. 10^18.
inline constexpr std::array<std::uint64_t, 19> POWERS_OF_TEN = [] {
  std::array<std::uint64_t, 19> table{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : table) {
    entry = power;
    power *= 10;
  }
  return table;
}();

// A digit string given digit by digit, as one integer.
inline DecimalDigits decimalOf(const SignificantDigits& x) {
  DecimalDigits d;
  d.exponent = x.exponent;
  d.negative = x.negative;
  if (x.isZero()) return d;
  for (const unsigned char digit : x.digits) d.n = d.n * 10 + digit;
  return d;
}

// Digits after rounding to the precision of a field.  Positions beyond
// SHOWN_DIGITS, and every position of a value rounded to zero, read 0.
struct RoundedDigits {
  std::array<char, SHOWN_DIGITS> text{};  // the digits as characters
  int exponent = 0;
  bool zero = true;

  char at(int index) const {
    if (zero || index < 0 || index >= SHOWN_DIGITS) return '0';
    return text[static_cast<std::size_t>(index)];
  }
};

// "00" to "99", for writing two digits at a time.
inline constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the `count` lowest decimal digits of v to out[0 .. count).
inline void writeDigits(char* out, std::uint64_t v, int count) {
  char* p = out + count;
  for (; count >= 2; count -= 2) {
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS.data() + 2 * (v % 100), 2);
    v /= 100;
  }
  if (count == 1) *--p = static_cast<char>('0' + v % 10);
}

// The first `keep` of the 18 digits of n (0 <= keep <= 9), the digits
// after them, and half a unit of the last digit kept.
struct KeptDigits {
  std::uint64_t kept;
  std::uint64_t rest;
  std::uint64_t half;
};

template <int KEEP>
inline KeptDigits keepDigitsOf(std::uint64_t n) {
  constexpr std::uint64_t unit = POWERS_OF_TEN[static_cast<std::size_t>(SignificantDigits::COUNT - KEEP)];
  return {n / unit, n % unit, unit / 2};
}

inline KeptDigits keepDigits(std::uint64_t n, int keep) {
  // A constant divisor for every case, so that none takes a division.
  switch (keep) {
    case 0: return keepDigitsOf<0>(n);
    case 1: return keepDigitsOf<1>(n);
    case 2: return keepDigitsOf<2>(n);
    case 3: return keepDigitsOf<3>(n);
    case 4: return keepDigitsOf<4>(n);
    case 5: return keepDigitsOf<5>(n);
    case 6: return keepDigitsOf<6>(n);
    case 7: return keepDigitsOf<7>(n);
    case 8: return keepDigitsOf<8>(n);
    default: return keepDigitsOf<9>(n);
  }
}

// Rounds to k significant digits (k >= 0).  An exact tie, digit k+1 being 5
// with nothing after it up to d18, rounds toward zero: only a remainder
// above the half rounds up.
inline RoundedDigits roundTo(const DecimalDigits& x, int k) {
  RoundedDigits r;
  r.exponent = x.exponent;
  if (x.n == 0) return r;
  const int keep = std::min(k, SHOWN_DIGITS);
  const KeptDigits split = keepDigits(x.n, keep);
  std::uint64_t kept = split.kept;
  const bool up = split.rest > split.half;
  r.zero = !up && keep == 0;
  r.text.fill('0');
  if (up && ++kept == POWERS_OF_TEN[static_cast<std::size_t>(keep)]) {
    // Carry out of d1: 0.999.. becomes 0.1 x 10^(e+1).
    r.text[0] = '1';
    ++r.exponent;
    return r;
  }
  writeDigits(r.text.data(), kept, keep);
  return r;
}

inline char digitChar(int digit) { return static_cast<char>('0' + digit); }

// Puts the optional "0" before the point and the sign to the left of a body
// of `used` characters already written at the right end of the field.  The
// room for the zero counts a sign position for every negative value, also one
// that will show no sign, so such a value never gains the zero by losing its
// sign.  Returns false when the sign finds no room.
inline bool finishLeft(char* field, int w, int used, bool zeroBeforePoint, bool negative, bool showSign) {
  int left = w - used;  // index of the body's first character
  if (zeroBeforePoint && left >= (negative ? 2 : 1)) field[--left] = '0';
  if (showSign) {
    if (left < 1) return false;
    field[--left] = '-';
  }
  return true;
}

// The Ew.d layout of a digit string.  The mantissa shows the rounded
// digits, at most SHOWN_DIGITS of them, then zeros.
inline void layOutExponent(const DecimalDigits& x, int w, int d, char* field) {
  if (w <= 0) return;
  const int keep = std::min(d, SHOWN_DIGITS);
  std::uint64_t kept = 0;
  int e = 0;
  bool zero = true;
  if (x.n != 0) {
    const KeptDigits split = keepDigits(x.n, keep);
    kept = split.kept;
    e = x.exponent;
    const bool up = split.rest > split.half;
    zero = !up && keep == 0;
    if (up && ++kept == POWERS_OF_TEN[static_cast<std::size_t>(keep)]) {
      // Carry out of d1: 0.999.. becomes 0.1 x 10^(e+1).
      kept = keep > 0 ? POWERS_OF_TEN[static_cast<std::size_t>(keep - 1)] : 0;
      ++e;
    }
  }
  const int magnitude = e < 0 ? -e : e;
  const int used = 1 + d + 4;
  if (magnitude > 999 || used > w) {
    fill(field, w, '*');
    return;
  }
  fill(field, w - used, ' ');
  char* body = field + (w - used);
  body[0] = '.';
  const int shown = zero ? 0 : keep;
  writeDigits(body + 1, kept, shown);
  std::memset(body + 1 + shown, '0', static_cast<std::size_t>(d - shown));
  char* exponent = body + 1 + d;
  if (magnitude < 100) {
    exponent[0] = 'E';
    exponent[1] = e < 0 ? '-' : '+';
    exponent[2] = digitChar(magnitude / 10);
    exponent[3] = digitChar(magnitude % 10);
  } else {
    exponent[0] = e < 0 ? '-' : '+';
    exponent[1] = digitChar(magnitude / 100);
    exponent[2] = digitChar(magnitude / 10 % 10);
    exponent[3] = digitChar(magnitude % 10);
  }
  const bool nonzeroShown = d > 0 && !zero;
  if (!finishLeft(field, w, used, true, x.negative, x.negative && nonzeroShown)) fill(field, w, '*');
}

}  // namespace layout

inline void renderFixedField(Real value, int w, int d, char* field) {
  if (w <= 0) return;
  if (layout::renderNonFinite(value, w, field)) return;
  const DecimalDigits x = reference::decimalDigits(value);
  const int k = x.exponent + d;
  if (k >= w) {
    layout::fill(field, w, '*');
    return;
  }
  layout::RoundedDigits r;  // k < 0: zero at this precision, nothing rounded
  if (k >= 0) r = layout::roundTo(x, k);

  // Digit index i of the rounded string stands at the place 10^(e-1-i): the
  // integer part is indices 0..e-1, the fraction indices e..e+d-1.
  const int e = r.zero ? 0 : r.exponent;
  const int integerDigits = std::max(e, 0);
  const int used = integerDigits + 1 + d;
  if (used > w) {
    layout::fill(field, w, '*');
    return;
  }
  layout::fill(field, w, ' ');
  char* body = field + (w - used);
  for (int i = 0; i < integerDigits; ++i) body[i] = r.at(i);
  body[integerDigits] = '.';
  for (int j = 0; j < d; ++j) body[integerDigits + 1 + j] = r.at(e + j);

  if (!layout::finishLeft(field, w, used, integerDigits == 0, x.negative, x.negative && !r.zero)) layout::fill(field, w, '*');
}

inline void renderExponentDigits(const SignificantDigits& x, int w, int d, char* field) {
  layout::layOutExponent(layout::decimalOf(x), w, d, field);
}

inline void renderExponentField(Real value, int w, int d, char* field) {
  if (w <= 0) return;
  if (layout::renderNonFinite(value, w, field)) return;
  layout::layOutExponent(reference::decimalDigits(value), w, d, field);
}

}  // namespace niwelak::reference
