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

// The exact decimal value of a Real is an integer of at most 112 digits
// (the smallest subnormal is 2^-149 = 5^149 x 10^-149), kept in base 10^9.
class ExactInteger {
 public:
  explicit ExactInteger(std::uint32_t value) {
    limbs_[0] = value % BASE;
    limbs_[1] = value / BASE;
    used_ = limbs_[1] != 0 ? 2 : 1;
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < used_; ++i) {
      const std::uint64_t product = static_cast<std::uint64_t>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product % BASE);
      carry = product / BASE;
    }
    while (carry != 0) {
      limbs_[used_++] = static_cast<std::uint32_t>(carry % BASE);
      carry /= BASE;
    }
  }

  void multiplyByPowerOf2(int n) {
    for (; n >= 30; n -= 30) multiply(1u << 30);
    if (n > 0) multiply(1u << n);
  }

  void multiplyByPowerOf5(int n) {
    constexpr std::uint32_t FIVE_TO_13 = 1220703125u;
    for (; n >= 13; n -= 13) multiply(FIVE_TO_13);
    std::uint32_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    if (rest > 1) multiply(rest);
  }

  // Writes the decimal digits, most significant first, without leading
  // zeros; returns their number.
  int toDigits(unsigned char* out) const {
    int n = 0;
    unsigned char top[9];
    int topCount = 0;
    for (std::uint32_t v = limbs_[used_ - 1]; v != 0; v /= 10) top[topCount++] = static_cast<unsigned char>(v % 10);
    while (topCount > 0) out[n++] = top[--topCount];
    for (int i = used_ - 2; i >= 0; --i) {
      std::uint32_t v = limbs_[i];
      for (int j = 8; j >= 0; --j) {
        out[n + j] = static_cast<unsigned char>(v % 10);
        v /= 10;
      }
      n += 9;
    }
    return n;
  }

  static constexpr int MAX_DIGITS = 14 * 9;

 private:
  static constexpr std::uint32_t BASE = 1000000000u;
  std::array<std::uint32_t, 14> limbs_{};
  int used_ = 1;
};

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
// with nothing after it up to d18, rounds toward zero.
RoundedDigits roundTo(const SignificantDigits& x, int k) {
  RoundedDigits r;
  r.exponent = x.exponent;
  if (x.isZero()) return r;
  const int keep = std::min(k, SHOWN_DIGITS);
  std::copy_n(x.digits.begin(), keep, r.digits.begin());
  const int next = x.digits[static_cast<std::size_t>(keep)];
  const bool restNonzero =
      std::any_of(x.digits.begin() + keep + 1, x.digits.end(), [](unsigned char c) { return c != 0; });
  const bool up = next > 5 || (next == 5 && restNonzero);
  if (!up) {
    r.zero = keep == 0;
    return r;
  }
  r.zero = false;
  int i = keep - 1;
  for (; i >= 0 && r.digits[static_cast<std::size_t>(i)] == 9; --i) r.digits[static_cast<std::size_t>(i)] = 0;
  if (i >= 0) {
    ++r.digits[static_cast<std::size_t>(i)];
  } else {
    // Carry out of d1: 0.999.. becomes 0.1 x 10^(e+1).
    r.digits.fill(0);
    r.digits[0] = 1;
    ++r.exponent;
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

}  // namespace

namespace {

// Exact products of a significand and a power of ten (GCC and Clang).
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t TEN_TO_17 = 100000000000000000ull;
constexpr std::uint64_t TEN_TO_18 = 1000000000000000000ull;

Wide powerOfTen(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// w / 2^shift rounded half to even (0 <= shift < 128).
Wide roundedShift(Wide w, int shift) {
  if (shift == 0) return w;
  const Wide whole = w >> shift;
  const Wide rest = w - (whole << shift);
  const Wide half = static_cast<Wide>(1) << (shift - 1);
  return rest > half || (rest == half && (whole & 1) != 0) ? whole + 1 : whole;
}

// w / d rounded half to even.
Wide roundedQuotient(Wide w, Wide d) {
  const Wide whole = w / d;
  const Wide rest = w - whole * d;
  return rest > d - rest || (rest == d - rest && (whole & 1) != 0) ? whole + 1 : whole;
}

void putDigits(std::uint64_t leading, SignificantDigits& x) {
  for (int i = SignificantDigits::COUNT - 1; i >= 0; --i) {
    x.digits[static_cast<std::size_t>(i)] = static_cast<unsigned char>(leading % 10);
    leading /= 10;
  }
}

// The 18 digits of m 2^q, |value| >= 1e-14, from 128-bit integers: m 2^q
// 10^s with s = 18 - exponent holds the 18 digits before its point, and
// the bits below the point decide the rounding exactly.  False when the
// value is too small for 128 bits to hold m 10^s.
bool fastDigits(std::uint32_t m, int q, SignificantDigits& x) {
  if (q >= 0) {
    const Wide whole = static_cast<Wide>(m) << q;  // m < 2^24, q <= 104
    int count = 1;
    for (Wide w = whole; w >= 10; w /= 10) ++count;
    Wide leading = count <= SignificantDigits::COUNT
                       ? whole * powerOfTen(SignificantDigits::COUNT - count)
                       : roundedQuotient(whole, powerOfTen(count - SignificantDigits::COUNT));
    x.exponent = count;
    if (leading == TEN_TO_18) {
      leading = TEN_TO_17;
      ++x.exponent;
    }
    putDigits(static_cast<std::uint64_t>(leading), x);
    return true;
  }
  const int shift = -q;
  const int bits = std::bit_width(m);
  // 10^(exponent - 1) <= m 2^q < 10^exponent; log10(2) from below, so
  // the estimate is at most one low.
  int exponent = static_cast<int>(std::floor((bits - 1 - shift) * 0.30102999566398119521)) + 1;
  for (;;) {
    const int s = SignificantDigits::COUNT - exponent;
    if (s > 31 || shift >= 120) return false;
    const Wide scaled = static_cast<Wide>(m) * powerOfTen(s);
    if ((scaled >> shift) >= TEN_TO_18) {
      ++exponent;
      continue;
    }
    if ((scaled >> shift) < TEN_TO_17) {
      --exponent;
      continue;
    }
    Wide leading = roundedShift(scaled, shift);
    if (leading == TEN_TO_18) {
      leading = TEN_TO_17;
      ++exponent;
    }
    x.exponent = exponent;
    putDigits(static_cast<std::uint64_t>(leading), x);
    return true;
  }
}

}  // namespace

SignificantDigits significantDigits(Real value) {
  SignificantDigits x;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  if (biased == 0 && fraction == 0) return x;
  x.negative = (bits >> 31) != 0;

  // |value| = m x 2^q exactly; for q < 0 that is m x 5^-q x 10^q.
  const std::uint32_t m = biased == 0 ? fraction : (fraction | 0x800000u);
  const int q = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  if (fastDigits(m, q, x)) return x;

  ExactInteger n(m);
  int scale = 0;
  if (q >= 0) {
    n.multiplyByPowerOf2(q);
  } else {
    n.multiplyByPowerOf5(-q);
    scale = q;
  }
  unsigned char all[ExactInteger::MAX_DIGITS];
  const int count = n.toDigits(all);
  x.exponent = count + scale;

  const int kept = std::min(count, SignificantDigits::COUNT);
  std::copy_n(all, kept, x.digits.begin());
  if (count <= SignificantDigits::COUNT) return x;

  const int next = all[SignificantDigits::COUNT];
  const bool restNonzero = std::any_of(all + SignificantDigits::COUNT + 1, all + count,
                                       [](unsigned char c) { return c != 0; });
  const bool odd = (x.digits.back() & 1) != 0;
  if (next < 5 || (next == 5 && !restNonzero && !odd)) return x;
  int i = SignificantDigits::COUNT - 1;
  for (; i >= 0 && x.digits[static_cast<std::size_t>(i)] == 9; --i) x.digits[static_cast<std::size_t>(i)] = 0;
  if (i >= 0) {
    ++x.digits[static_cast<std::size_t>(i)];
  } else {
    x.digits.fill(0);
    x.digits[0] = 1;
    ++x.exponent;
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
  const SignificantDigits x = significantDigits(value);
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
  if (w <= 0) return;
  const RoundedDigits r = roundTo(x, d);
  const int e = x.isZero() ? 0 : r.exponent;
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

void renderExponentField(Real value, int w, int d, char* field) {
  if (w <= 0) return;
  if (renderNonFinite(value, w, field)) return;
  renderExponentDigits(significantDigits(value), w, d, field);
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
