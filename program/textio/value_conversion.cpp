#include "program/textio/value_conversion.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace niwelak {

namespace {

constexpr int SIGN_ALONE = 2530;
constexpr int NOT_AN_INTEGER = 2514;
constexpr int INTEGER_OUT_OF_RANGE = 2531;
constexpr int MALFORMED_REAL = 2519;
constexpr int EXPONENT_OUT_OF_RANGE = 4000;

constexpr int SIGNIFICANT_DIGITS = 18;
constexpr long EXPONENT_MIN = -32768;
constexpr long EXPONENT_MAX = 32767;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// 10^n for 0 <= n <= 27 is exact in extended precision (5^27 < 2^64), so
// these never add a rounding of their own.
long double exactPowerOfTen(int n) {
  long double p = 1.0L;
  for (int i = 0; i < n; ++i) p *= 10.0L;
  return p;
}

// digits * 10^scale with a single extended-precision rounding wherever the
// power of ten is exact; only far out of the Real range (where the result
// can only be 0, a subnormal or infinity) does the power itself round.
long double scaleByPowerOfTen(std::uint64_t digits, long scale) {
  constexpr int EXACT_LIMIT = 27;
  const long double d = static_cast<long double>(digits);
  if (scale >= 0) {
    if (scale <= EXACT_LIMIT) return d * exactPowerOfTen(static_cast<int>(scale));
    return d * std::pow(10.0L, static_cast<long double>(scale));
  }
  if (-scale <= EXACT_LIMIT) return d / exactPowerOfTen(static_cast<int>(-scale));
  return d / std::pow(10.0L, static_cast<long double>(-scale));
}

}  // namespace

int convertInteger(std::string_view text, Integer& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && isSign(text[i])) {
    negative = text[i] == '-';
    ++i;
    if (i == text.size()) return SIGN_ALONE;
  }
  if (i == text.size()) return NOT_AN_INTEGER;
  for (std::size_t j = i; j < text.size(); ++j) {
    if (!isDigit(text[j])) return NOT_AN_INTEGER;
  }
  // The magnitude may reach 2^31 for the negative end of the range; stop
  // accumulating once it is past that so long digit strings cannot wrap.
  constexpr std::int64_t LIMIT = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > LIMIT) return INTEGER_OUT_OF_RANGE;
  }
  if (!negative && magnitude == LIMIT) return INTEGER_OUT_OF_RANGE;
  out = static_cast<Integer>(negative ? -magnitude : magnitude);
  return 0;
}

int convertReal(std::string_view text, Real& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && isSign(text[i])) {
    negative = text[i] == '-';
    ++i;
    if (i == text.size()) return SIGN_ALONE;
  }

  // Mantissa: the kept digits as an integer, how many of them, and where
  // the point stands relative to the first significant digit.
  std::uint64_t kept = 0;
  int keptCount = 0;
  long placesBeforePoint = 0;  // significant digits (kept or not) before the point
  long zerosAfterPoint = 0;    // zeros after the point before the first significant digit
  bool seenPoint = false;
  bool seenSignificant = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (seenPoint) return MALFORMED_REAL;
      seenPoint = true;
    } else if (isDigit(c)) {
      if (c != '0') seenSignificant = true;
      if (!seenSignificant) {
        if (seenPoint) ++zerosAfterPoint;
        continue;
      }
      if (!seenPoint) ++placesBeforePoint;
      if (keptCount < SIGNIFICANT_DIGITS) {
        kept = kept * 10 + static_cast<std::uint64_t>(c - '0');
        ++keptCount;
      }
    } else {
      break;
    }
  }

  // Exponent: a letter with an optionally signed integer, or a sign with an
  // integer.  Its digits are summed with saturation; anything beyond the
  // 16-bit range is refused anyway.
  long exponent = 0;
  if (i < text.size()) {
    const char c = text[i];
    if (isExponentLetter(c)) {
      ++i;
    } else if (!isSign(c)) {
      return MALFORMED_REAL;
    }
    bool exponentNegative = false;
    if (i < text.size() && isSign(text[i])) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    if (i == text.size()) return MALFORMED_REAL;
    long magnitude = 0;
    for (; i < text.size(); ++i) {
      if (!isDigit(text[i])) return MALFORMED_REAL;
      if (magnitude <= EXPONENT_MAX + 1) magnitude = magnitude * 10 + (text[i] - '0');
    }
    exponent = exponentNegative ? -magnitude : magnitude;
    if (exponent < EXPONENT_MIN || exponent > EXPONENT_MAX) return MALFORMED_REAL;
  }

  if (!seenSignificant) {
    out = negative ? -0.0f : 0.0f;
    return 0;
  }

  // The value is 0.d1d2... x 10^normalised; that exponent must itself be a
  // 16-bit number.
  const long normalised = exponent + (placesBeforePoint > 0 ? placesBeforePoint : -zerosAfterPoint);
  if (normalised < EXPONENT_MIN || normalised > EXPONENT_MAX) return EXPONENT_OUT_OF_RANGE;

  // Far outside the Real range the answer is known without arithmetic
  // (and the power of ten would leave even the extended range).
  float magnitude;
  if (normalised > 40) {
    magnitude = std::numeric_limits<float>::infinity();
  } else if (normalised < -50) {
    magnitude = 0.0f;
  } else {
    long scale = normalised - keptCount;
    while (kept % 10 == 0) {
      kept /= 10;
      ++scale;
    }
    magnitude = static_cast<float>(scaleByPowerOfTen(kept, scale));
  }
  out = negative ? -magnitude : magnitude;
  return 0;
}

}  // namespace niwelak
