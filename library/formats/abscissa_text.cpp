#include "library/formats/abscissa_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace niwelak::generate {
namespace {

constexpr int DIGITS = 12;

// Powers of ten exact in a double (up to 10^22); the shortest decimals are
// looked for up to 10^17, where a significand still has the precision of
// the step.
constexpr int MAX_DECIMALS = 17;
constexpr double POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                    1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// Significands below this keep n * significand below 2^63 for every n of a
// road (at most 2^31 points with the lead-in).
constexpr std::uint64_t MAX_SIGNIFICAND = std::uint64_t{1} << 31;

char* library(char* out, double x) {
  return std::to_chars(out, out + AbscissaText::MAX_LENGTH, x, std::chars_format::general, DIGITS).ptr;
}

}  // namespace

AbscissaText::AbscissaText(double step) : step_(step) {
  if (!std::isfinite(step) || step <= 0.0) return;
  for (int q = 0; q <= MAX_DECIMALS; ++q) {
    const double scaled = std::nearbyint(step * POWERS_OF_TEN[q]);
    if (scaled < 1.0 || scaled >= static_cast<double>(MAX_SIGNIFICAND)) continue;
    // Both operands are exact, so the quotient is the double nearest to the
    // decimal: the decimal is the step's own when it reads back to it.
    if (scaled / POWERS_OF_TEN[q] == step) {
      significand_ = static_cast<std::uint64_t>(scaled);
      decimals_ = q;
      return;
    }
  }
}

// The double n * step lies within 2^-52 of the decimal D = n * significand
// * 10^-decimals relative to it (one rounding of the step, one of the
// product), far inside half a unit of the 12th digit (at least 5e-13 of
// D); so when D has at most 12 significant digits, the double rounds to D
// at 12 digits, and %g shows D without its trailing zeros.
char* AbscissaText::write(char* out, std::int64_t n) const {
  const double x = static_cast<double>(n) * step_;
  if (significand_ == 0 || n == 0) return library(out, x);
  const bool negative = n < 0;
  const std::uint64_t magnitude = (negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
  if (magnitude >= (std::uint64_t{1} << 32)) return library(out, x);
  char* end = writeDecimal(out, magnitude * significand_, negative);
  return end != nullptr ? end : library(out, x);
}

char* AbscissaText::writeDecimal(char* out, std::uint64_t v, bool negative) const {
  char text[24];
  char* end = std::to_chars(text, text + sizeof text, v).ptr;
  int digits = static_cast<int>(end - text);
  // Trailing zeros of the decimals go; those of the integer part stay, but
  // are no significant digits.
  int q = decimals_;
  while (q > 0 && end[-1] == '0') {
    --end;
    --digits;
    --q;
  }
  int significant = digits;
  while (significant > 1 && text[significant - 1] == '0') --significant;
  // The exponent of the leading digit: %g turns to the exponent form below
  // 1e-4 and from 1e12 on.
  const int exponent = digits - 1 - q;
  if (significant > DIGITS || exponent < -4 || exponent >= DIGITS) return nullptr;
  if (negative) *out++ = '-';
  if (q == 0) return std::copy(text, end, out);
  if (digits > q) {
    char* const point = end - q;
    out = std::copy(text, point, out);
    *out++ = '.';
    return std::copy(point, end, out);
  }
  *out++ = '0';
  *out++ = '.';
  for (int z = digits; z < q; ++z) *out++ = '0';
  return std::copy(text, end, out);
}

}  // namespace niwelak::generate
