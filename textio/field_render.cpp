#include "textio/field_render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace niwelak {
namespace {

// A Real never shows more significant digits than this; later positions of a
// field print 0.
constexpr int SHOWN_DIGITS = 9;

void fill(char* field, int w, char c) { std::memset(field, c, static_cast<std::size_t>(w)); }

// Fills the field for a value that has no digits.  Returns false for a finite
// value, which leaves the field untouched.
bool renderNonFinite(Real value, int w, char* field) {
  if (std::isnan(value)) {
    fill(field, w, '?');
  } else if (std::isinf(value)) {
    fill(field, w, value > 0 ? '+' : '-');
  } else {
    return false;
  }
  return true;
}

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

// A finite Real as its 18 significant digits in one integer:
// |x| = n x 10^(exponent - 18) with 10^17 <= n < 10^18, or n = 0 for zero.
struct Decimal {
  std::uint64_t n = 0;
  int exponent = 0;
  bool negative = false;
};

constexpr std::array<std::uint64_t, 19> POWERS_OF_TEN = [] {
  std::array<std::uint64_t, 19> table{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : table) {
    entry = power;
    power *= 10;
  }
  return table;
}();

Decimal decimalOf(const SignificantDigits& x) {
  Decimal d;
  d.exponent = x.exponent;
  d.negative = x.negative;
  if (x.isZero()) return d;
  for (const unsigned char digit : x.digits) d.n = d.n * 10 + digit;
  return d;
}

// Digits after rounding to the precision of a field.  Positions beyond
// SHOWN_DIGITS, and every position of a value rounded to zero, read 0.
struct RoundedDigits {
  std::array<unsigned char, SHOWN_DIGITS> digits{};
  int exponent = 0;
  bool zero = true;

  int at(int index) const {
    if (zero || index < 0 || index >= SHOWN_DIGITS) return 0;
    return digits[static_cast<std::size_t>(index)];
  }
};

// Rounds to k significant digits (k >= 0).  An exact tie, digit k+1 being 5
// with nothing after it up to d18, rounds toward zero: only a remainder
// above the half rounds up.
RoundedDigits roundTo(const Decimal& x, int k) {
  RoundedDigits r;
  r.exponent = x.exponent;
  if (x.n == 0) return r;
  const int keep = std::min(k, SHOWN_DIGITS);
  const std::uint64_t unit = POWERS_OF_TEN[static_cast<std::size_t>(SignificantDigits::COUNT - keep)];
  std::uint64_t kept = x.n / unit;
  const bool up = x.n % unit > unit / 2;
  r.zero = !up && keep == 0;
  if (up && ++kept == POWERS_OF_TEN[static_cast<std::size_t>(keep)]) {
    // Carry out of d1: 0.999.. becomes 0.1 x 10^(e+1).
    r.digits[0] = 1;
    ++r.exponent;
    return r;
  }
  for (int i = keep - 1; i >= 0; --i) {
    r.digits[static_cast<std::size_t>(i)] = static_cast<unsigned char>(kept % 10);
    kept /= 10;
  }
  return r;
}

char digitChar(int digit) { return static_cast<char>('0' + digit); }

// Puts the optional "0" before the point and the sign to the left of a body
// of `used` characters already written at the right end of the field.  The
// room for the zero counts a sign position for every negative value, also one
// that will show no sign, so such a value never gains the zero by losing its
// sign.  Returns false when the sign finds no room.
bool finishLeft(char* field, int w, int used, bool zeroBeforePoint, bool negative, bool showSign) {
  int left = w - used;  // index of the body's first character
  if (zeroBeforePoint && left >= (negative ? 2 : 1)) field[--left] = '0';
  if (showSign) {
    if (left < 1) return false;
    field[--left] = '-';
  }
  return true;
}

// |value| = m x 2^q exactly.  With s = 18 - e, the 18 digits are
// v x 10^s rounded half to even, v x 10^s lying in [10^17, 10^18).  The
// computation takes twice that product, floored, and whether anything was
// floored away: its lowest bit is the half, the rest decide the tie.
Decimal decimalOf(Real value) {
  Decimal x;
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
  const int s = SignificantDigits::COUNT - e;

  Uint128 twice = 0;  // floor(2 x |value| x 10^s)
  bool flooredAway = false;
  if (s >= 0) {
    const Wide scaled = times(POWERS_OF_FIVE[static_cast<std::size_t>(s)], m);  // m x 5^s
    const int shift = q + 1 + s;                                              // times 2^shift
    if (shift >= 0) {
      twice = shiftedDown(scaled, 0) << shift;
    } else {
      twice = shiftedDown(scaled, -shift);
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

// The Ew.d layout of a value's digits.
void layOutExponent(const Decimal& x, int w, int d, char* field) {
  if (w <= 0) return;
  const RoundedDigits r = roundTo(x, d);
  const int e = x.n == 0 ? 0 : r.exponent;
  const int magnitude = e < 0 ? -e : e;
  const int used = 1 + d + 4;
  if (magnitude > 999 || used > w) {
    fill(field, w, '*');
    return;
  }
  fill(field, w, ' ');
  char* body = field + (w - used);
  body[0] = '.';
  for (int j = 0; j < d; ++j) body[1 + j] = digitChar(r.at(j));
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
  const bool nonzeroShown = d > 0 && !r.zero;
  if (!finishLeft(field, w, used, true, x.negative, x.negative && nonzeroShown)) fill(field, w, '*');
}

}  // namespace

SignificantDigits significantDigits(Real value) {
  const Decimal d = decimalOf(value);
  SignificantDigits x;
  if (d.n == 0) return x;
  x.exponent = d.exponent;
  x.negative = d.negative;
  std::uint64_t n = d.n;
  for (int i = SignificantDigits::COUNT - 1; i >= 0; --i) {
    x.digits[static_cast<std::size_t>(i)] = static_cast<unsigned char>(n % 10);
    n /= 10;
  }
  return x;
}

void renderIntegerField(Integer value, int w, char* field) {
  if (w <= 0) return;
  // Unsigned negation keeps the magnitude of the most negative Integer.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = digitChar(static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  const int needed = count + (value < 0 ? 1 : 0);
  if (needed > w) {
    fill(field, w, '*');
    return;
  }
  fill(field, w, ' ');
  char* out = field + w;
  for (int i = 0; i < count; ++i) *--out = reversed[i];
  if (value < 0) *--out = '-';
}

void renderFixedField(Real value, int w, int d, char* field) {
  if (w <= 0) return;
  if (renderNonFinite(value, w, field)) return;
  const Decimal x = decimalOf(value);
  const int k = x.exponent + d;
  if (k >= w) {
    fill(field, w, '*');
    return;
  }
  RoundedDigits r;  // k < 0: zero at this precision, nothing rounded
  if (k >= 0) r = roundTo(x, k);

  // Digit index i of the rounded string stands at the place 10^(e-1-i): the
  // integer part is indices 0..e-1, the fraction indices e..e+d-1.
  const int e = r.zero ? 0 : r.exponent;
  const int integerDigits = std::max(e, 0);
  const int used = integerDigits + 1 + d;
  if (used > w) {
    fill(field, w, '*');
    return;
  }
  fill(field, w, ' ');
  char* body = field + (w - used);
  for (int i = 0; i < integerDigits; ++i) body[i] = digitChar(r.at(i));
  body[integerDigits] = '.';
  for (int j = 0; j < d; ++j) body[integerDigits + 1 + j] = digitChar(r.at(e + j));

  if (!finishLeft(field, w, used, integerDigits == 0, x.negative, x.negative && !r.zero)) fill(field, w, '*');
}

void renderExponentDigits(const SignificantDigits& x, int w, int d, char* field) {
  layOutExponent(decimalOf(x), w, d, field);
}

void renderExponentField(Real value, int w, int d, char* field) {
  if (w <= 0) return;
  if (renderNonFinite(value, w, field)) return;
  layOutExponent(decimalOf(value), w, d, field);
}

std::string renderInteger(Integer value, int w) {
  std::string text(static_cast<std::size_t>(std::max(w, 0)), ' ');
  renderIntegerField(value, w, text.data());
  return text;
}

std::string renderFixed(Real value, int w, int d) {
  std::string text(static_cast<std::size_t>(std::max(w, 0)), ' ');
  renderFixedField(value, w, d, text.data());
  return text;
}

std::string renderExponent(Real value, int w, int d) {
  std::string text(static_cast<std::size_t>(std::max(w, 0)), ' ');
  renderExponentField(value, w, d, text.data());
  return text;
}

}  // namespace niwelak
