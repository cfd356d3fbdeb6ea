#include "program/textio/field_render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "program/textio/real_digits.h"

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

// The digit string of the Reals whose 18 digits come from one 128-bit
// product m x 5^s with 0 <= s <= 27: normal values from about 1e-9 to 1e18,
// the range of every quantity a pass prints.  The same steps as
// decimalDigits() takes for them, without its wide products; any other
// value is handed to it.
__extension__ typedef unsigned __int128 Uint128;

constexpr std::array<std::uint64_t, 28> FIVES = [] {
  std::array<std::uint64_t, 28> table{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : table) {
    entry = power;
    power *= 5;
  }
  return table;
}();

constexpr std::uint64_t TEN_TO_17 = 100000000000000000ull;
constexpr std::uint64_t TEN_TO_18 = 1000000000000000000ull;

// For each binade of the Reals that digitsOf() takes, the least
// significand m with m x 2^q >= 10^e, e the estimate floor(k log10 2) + 1
// for the binade's k: at and above it the decimal exponent is e + 1, below
// it e.  (2^24 when no significand reaches 10^e, 2^23 when all do.)  So the
// exponent is exact before the product is formed, and the product has its
// 18 digits without a correction.
constexpr int FIRST_FAST_BINADE = 80;
constexpr int LAST_FAST_BINADE = 200;

constexpr int estimatedExponent(int q) { return (((q + 23) * 78913) >> 18) + 1; }

constexpr std::array<std::uint32_t, LAST_FAST_BINADE - FIRST_FAST_BINADE + 1> NEXT_DECADE = [] {
  std::array<std::uint32_t, LAST_FAST_BINADE - FIRST_FAST_BINADE + 1> table{};
  for (int biased = FIRST_FAST_BINADE; biased <= LAST_FAST_BINADE; ++biased) {
    const int q = biased - 150;
    const int e = estimatedExponent(q);
    // ceil(10^e / 2^q), clamped to [2^23, 2^24].
    Uint128 least = 0;
    if (e >= 0) {
      Uint128 power = 1;
      for (int i = 0; i < e; ++i) power *= 10;
      if (q >= 0) {
        least = (power + ((static_cast<Uint128>(1) << q) - 1)) >> q;
      } else {
        least = power << -q;
      }
    } else {
      Uint128 power = 1;
      for (int i = 0; i < -e; ++i) power *= 10;
      const Uint128 numerator = q >= 0 ? 0 : static_cast<Uint128>(1) << -q;  // 2^-q, the binade holds no integer
      least = (numerator + power - 1) / power;
    }
    if (least < (1u << 23)) least = 1u << 23;
    if (least > (1u << 24)) least = 1u << 24;
    table[static_cast<std::size_t>(biased - FIRST_FAST_BINADE)] = static_cast<std::uint32_t>(least);
  }
  return table;
}();

[[gnu::always_inline]] inline DecimalDigits digitsOf(Real value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  if (biased < FIRST_FAST_BINADE || biased > LAST_FAST_BINADE) return decimalDigits(value);
  const int q = biased - 150;  // |value| = m x 2^q
  const std::uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
  // 10^(e-1) <= |value| < 10^e.
  int e = estimatedExponent(q) + (m >= NEXT_DECADE[static_cast<std::size_t>(biased - FIRST_FAST_BINADE)] ? 1 : 0);
  const int s = 18 - e;
  if (s < 0 || s > 27) return decimalDigits(value);
  // floor(2 x |value| x 10^s) = m x 5^s x 2^shift, in [2 x 10^17, 2 x 10^18);
  // m x 5^s < 2^87, so the shift lies between -26 and 38.
  const Uint128 scaled = static_cast<Uint128>(m) * FIVES[static_cast<std::size_t>(s)];
  const int shift = q + 1 + s;
  std::uint64_t twice;
  bool flooredAway = false;
  if (shift >= 0) {
    twice = static_cast<std::uint64_t>(scaled << shift);
  } else {
    twice = static_cast<std::uint64_t>(scaled >> -shift);
    // 5^s is odd: the bits shifted out are those of m.
    flooredAway = std::countr_zero(m) < -shift;
  }
  DecimalDigits x;
  x.negative = (bits >> 31) != 0;
  // Half to even: up when the half is there and anything follows it, or the
  // digit is odd.
  std::uint64_t n = twice >> 1;
  n += (twice & 1) & (static_cast<std::uint64_t>(flooredAway) | (n & 1));
  if (n == TEN_TO_18) [[unlikely]] {
    n = TEN_TO_17;
    ++e;
  }
  x.n = n;
  x.exponent = e;
  return x;
}

// 10^0 .. 10^18.
constexpr std::array<std::uint64_t, 19> POWERS_OF_TEN = [] {
  std::array<std::uint64_t, 19> table{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : table) {
    entry = power;
    power *= 10;
  }
  return table;
}();

// A digit string given digit by digit, as one integer.
DecimalDigits decimalOf(const SignificantDigits& x) {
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
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the `count` lowest decimal digits of v to out[0 .. count).
void writeDigits(char* out, std::uint64_t v, int count) {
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
KeptDigits keepDigitsOf(std::uint64_t n) {
  constexpr std::uint64_t unit = POWERS_OF_TEN[static_cast<std::size_t>(SignificantDigits::COUNT - KEEP)];
  return {n / unit, n % unit, unit / 2};
}

[[gnu::always_inline]] inline KeptDigits keepDigits(std::uint64_t n, int keep) {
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
RoundedDigits roundTo(const DecimalDigits& x, int k) {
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

// The Ew.d layout of a digit string, for every field and exponent.  The
// mantissa shows the rounded digits, at most SHOWN_DIGITS of them, then
// zeros.
void layOutExponentGeneral(const DecimalDigits& x, int w, int d, char* field) {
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

// The eight decimal digits of v < 10^8, the first in the lowest byte: stored
// as they are, they read left to right.  Each step splits every lane of the
// word into its quotient and remainder by 10^4, 10^2 and 10 at once; the
// products stay within their lanes for these lane values.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint32_t v) {
  static_assert(std::endian::native == std::endian::little, "the digit word is laid out for little-endian stores");
  std::uint64_t x = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
  // floor(y x 10486 / 2^20) = floor(y / 100) for y < 10^4.
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Full;
  x = hundreds | ((x - hundreds * 100) << 16);
  // floor(y x 103 / 2^10) = floor(y / 10) for y < 100.
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Full;
  x = tens | ((x - tens * 10) << 8);
  return x | 0x3030303030303030ull;
}

// The Ew.d field is built in a scratch record, its last position at
// SCRATCH_END, with room before it for FAST_LEADING blanks and after it for
// the whole-word stores that run past a narrow field.
constexpr int FAST_MAX_D = 40;
constexpr int FAST_LEADING = 24;
constexpr int SCRATCH_END = 1 + FAST_MAX_D + 4 + FAST_LEADING;
constexpr int SCRATCH_SIZE = SCRATCH_END + 48;

// The Ew.d layout of a digit string with an exponent of two digits, in a
// field of at most FAST_LEADING positions before its point and at most
// FAST_MAX_D digits: what every Real gives in the fields a program names.
// The same text as layOutExponentGeneral, from fixed-size stores: the nine
// digits always, the zeros after them as one block, then the exponent over
// whatever of them ran past the digits, and the field copied out whole.
// Returns false, writing nothing, outside those bounds.
[[gnu::always_inline]] inline bool layOutExponentFast(const DecimalDigits& x, int w, int d, char* field) {
  const int used = 1 + d + 4;
  if (d > FAST_MAX_D || used > w || w - used > FAST_LEADING) return false;
  const int keep = d < SHOWN_DIGITS ? d : SHOWN_DIGITS;
  std::uint32_t shown9 = 0;  // the digits shown, as nine digits with zeros after them
  int e = 0;
  bool zero = true;
  if (x.n != 0) {
    const KeptDigits split = keepDigits(x.n, keep);
    e = x.exponent;
    const bool up = split.rest > split.half;
    zero = !up && keep == 0;
    std::uint64_t kept = split.kept + (up ? 1 : 0);
    if (kept == POWERS_OF_TEN[static_cast<std::size_t>(keep)]) [[unlikely]] {
      // Carry out of d1: 0.999.. becomes 0.1 x 10^(e+1).
      kept = keep > 0 ? POWERS_OF_TEN[static_cast<std::size_t>(keep - 1)] : 0;
      ++e;
    }
    shown9 = zero ? 0 : static_cast<std::uint32_t>(kept * POWERS_OF_TEN[static_cast<std::size_t>(SHOWN_DIGITS - keep)]);
  }
  const int magnitude = e < 0 ? -e : e;
  if (magnitude >= 100) return false;
  const int left = w - used;  // the positions before the point
  const bool showSign = x.negative && d > 0 && !zero;

  if (d >= 5 && d <= 17 && left <= 8 && w >= 8) {
    // The usual fields, written in place by whole words, each store
    // overwriting what the one before it wrote beyond its own part: blanks
    // over the first eight positions, zeros over the eight before the
    // exponent, the point and nine digits, the exponent.
    if (left < 1 && showSign) {
      fill(field, w, '*');
      return true;
    }
    constexpr std::uint64_t BLANKS = 0x2020202020202020ull;
    constexpr std::uint64_t ZEROS = 0x3030303030303030ull;
    std::memcpy(field, &BLANKS, 8);
    if (d > SHOWN_DIGITS) std::memcpy(field + w - 12, &ZEROS, 8);
    char* const point = field + left;
    point[0] = '.';
    point[1] = static_cast<char>('0' + shown9 / 100000000u);
    const std::uint64_t rest = eightDigits(shown9 % 100000000u);
    std::memcpy(point + 2, &rest, 8);
    char* const exponent = field + w - 4;
    exponent[0] = 'E';
    exponent[1] = e < 0 ? '-' : '+';
    std::memcpy(exponent + 2, DIGIT_PAIRS.data() + 2 * magnitude, 2);
    // The zero before the point and the sign, as finishLeft places them.
    // The position before them holds a blank already, or the sign.
    int at = left;
    if (at >= (x.negative ? 2 : 1)) field[--at] = '0';
    if (at >= 1) field[at - 1] = showSign ? '-' : ' ';
    return true;
  }

  char scratch[SCRATCH_SIZE];
  std::memset(scratch, ' ', sizeof scratch);
  const int point = SCRATCH_END - used;
  char* const mantissa = scratch + point + 1;
  std::memset(mantissa + SHOWN_DIGITS, '0', FAST_MAX_D);
  mantissa[0] = static_cast<char>('0' + shown9 / 100000000u);
  const std::uint64_t rest = eightDigits(shown9 % 100000000u);
  std::memcpy(mantissa + 1, &rest, sizeof rest);
  scratch[point] = '.';
  char* const exponent = mantissa + d;
  exponent[0] = 'E';
  exponent[1] = e < 0 ? '-' : '+';
  std::memcpy(exponent + 2, DIGIT_PAIRS.data() + 2 * magnitude, 2);

  // The zero before the point and the sign, as finishLeft places them.
  int at = left;
  if (at >= (x.negative ? 2 : 1)) {
    scratch[SCRATCH_END - w + --at] = '0';
  }
  if (showSign) {
    if (at < 1) {
      fill(field, w, '*');
      return true;
    }
    scratch[SCRATCH_END - w + --at] = '-';
  }
  std::memcpy(field, scratch + (SCRATCH_END - w), static_cast<std::size_t>(w));
  return true;
}

void layOutExponent(const DecimalDigits& x, int w, int d, char* field) {
  if (w <= 0) return;
  if (!layOutExponentFast(x, w, d, field)) layOutExponentGeneral(x, w, d, field);
}

}  // namespace

SignificantDigits significantDigits(Real value) {
  const DecimalDigits d = decimalDigits(value);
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
  const DecimalDigits x = digitsOf(value);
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
  for (int i = 0; i < integerDigits; ++i) body[i] = r.at(i);
  body[integerDigits] = '.';
  for (int j = 0; j < d; ++j) body[integerDigits + 1 + j] = r.at(e + j);

  if (!finishLeft(field, w, used, integerDigits == 0, x.negative, x.negative && !r.zero)) fill(field, w, '*');
}

void renderExponentDigits(const SignificantDigits& x, int w, int d, char* field) {
  layOutExponent(decimalOf(x), w, d, field);
}

void renderExponentField(Real value, int w, int d, char* field) {
  if (w <= 0) return;
  if ((std::bit_cast<std::uint32_t>(value) & 0x7F800000u) == 0x7F800000u) {
    renderNonFinite(value, w, field);
    return;
  }
  const DecimalDigits x = digitsOf(value);
  if (!layOutExponentFast(x, w, d, field)) layOutExponentGeneral(x, w, d, field);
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
