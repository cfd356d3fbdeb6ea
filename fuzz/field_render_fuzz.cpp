// Renders random integers and reals into random I, F and E fields and checks
// what a reader of the field can rely on: exactly w characters, a value that
// reads back to within half a unit of its last shown digit, asterisks only
// when the value cannot fit, and nine E digits that give the same Real back.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "program/textio/field_render.h"
#include "program/textio/value_conversion.h"

namespace {

using niwelak::fuzz::Bytes;
using niwelak::fuzz::hexFloat;
using niwelak::fuzz::require;

constexpr int MAX_WIDTH = 64;
constexpr char GUARD = '\x7f';

// Runs one renderer into a buffer with guard bytes on both sides, so that a
// field that writes outside its w positions, or leaves one untouched, shows.
template <class Render>
std::string renderGuarded(int w, Render render, const std::string& what) {
  char buffer[MAX_WIDTH + 120];
  std::memset(buffer, GUARD, sizeof buffer);
  char* field = buffer + 8;
  render(field);
  for (int i = 0; i < 8; ++i) require(buffer[i] == GUARD, what + ": wrote before the field");
  for (int i = w; i < w + 8; ++i) require(field[i] == GUARD, what + ": wrote past the field");
  for (int i = 0; i < w; ++i) require(field[i] != GUARD, what + ": left a position unwritten");
  return std::string(field, static_cast<std::size_t>(w));
}

bool allOf(const std::string& s, char c) { return s.find_first_not_of(c) == std::string::npos; }

// The decimal exponent e of |x| = 0.d1d2... x 10^e, from the exact value.
int decimalExponent(float x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.20e", static_cast<double>(std::fabs(x)));
  return std::atoi(std::strchr(buf, 'e') + 1) + 1;
}

// The characters a value needs when no position is wasted: the field text
// without its blanks and without an optional "0" in front of the point.
std::string essential(const std::string& field) {
  std::string s = field.substr(field.find_first_not_of(' ') == std::string::npos ? field.size()
                                                                                   : field.find_first_not_of(' '));
  const std::size_t zero = s[0] == '-' ? 1 : 0;
  if (s.size() > zero + 1 && s[zero] == '0' && s[zero + 1] == '.') s.erase(zero, 1);
  return s;
}

void checkInteger(std::int32_t value, int w) {
  const std::string what = "I" + std::to_string(w) + " of " + std::to_string(value);
  const std::string field =
      renderGuarded(w, [&](char* f) { niwelak::renderIntegerField(value, w, f); }, what);
  require(niwelak::renderInteger(value, w) == field, what + ": string form differs");
  char expected[80];
  const int needed = std::snprintf(expected, sizeof expected, "%*d", w, static_cast<int>(value));
  if (needed > w) {
    require(allOf(field, '*'), what + ": too wide a value must give asterisks, got '" + field + "'");
  } else {
    require(field == expected, what + ": got '" + field + "', expected '" + expected + "'");
  }
}

// The layout around the point: no sign on a value shown as zero, the "0"
// before the point exactly when there is room for it.
void checkLeft(const std::string& field, float x, bool shownNonzero, const std::string& what) {
  const std::size_t first = field.find_first_not_of(' ');
  require(first != std::string::npos, what + ": blank field");
  const bool negative = std::signbit(x) && x != 0.0f;
  const bool sign = field[first] == '-';
  require(sign == (negative && shownNonzero), what + ": wrong sign in '" + field + "'");
  const std::size_t afterSign = first + (sign ? 1 : 0);
  const std::size_t point = field.find('.');
  require(point != std::string::npos && point >= afterSign, what + ": no point in '" + field + "'");
  const std::size_t integerDigits = point - afterSign;
  if (integerDigits > 1) require(field[afterSign] != '0', what + ": leading zero in '" + field + "'");
  const bool leadingZero = integerDigits == 1 && field[afterSign] == '0';
  // The zero needs one free position on its left for a positive value and two
  // for a negative one, whether or not the sign is finally printed.
  const std::size_t room = negative ? 2 : 1;
  if (integerDigits == 0) {
    require(first + (sign ? 1 : 0) < room, what + ": room for the 0 left unused in '" + field + "'");
  } else if (leadingZero) {
    require(first + (sign ? 1 : 0) + 1 >= room, what + ": 0 written without room in '" + field + "'");
  }
}

long double exact(float x) { return static_cast<long double>(x); }

// Whether rounding |x| to k significant digits meets an exact tie: digit
// k+1 of the 18-digit string is 5 and all later ones are 0.  printf gives
// those 18 digits rounded half to even from the exact value, as the digit
// string is defined.
bool exactTie(float x, int k) {
  if (x == 0.0f || k < 0 || k >= 18) return false;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", static_cast<double>(std::fabs(x)));
  std::string digits;
  for (const char* c = buf; *c != 'e'; ++c) {
    if (*c >= '0' && *c <= '9') digits += *c;
  }
  if (digits[static_cast<std::size_t>(k)] != '5') return false;
  return digits.find_first_not_of('0', static_cast<std::size_t>(k) + 1) == std::string::npos;
}

// An exact tie rounds toward zero: the shown magnitude is not above |x|.
void checkTie(long double shown, float x, int k, const std::string& what, const std::string& field) {
  if (exactTie(x, k)) require(std::fabs(shown) <= std::fabs(exact(x)), what + ": tie rounded away from zero in '" + field + "'");
}

// |shown - x| must be within half a unit of the last digit that carries
// information: the last digit of the field, or the ninth significant digit
// when the field shows more (later positions print 0).  The digit string is
// rounded once more at its 18th digit, which the slack absorbs.
void checkNear(long double shown, float x, int lastPlace, const std::string& what, const std::string& field) {
  const long double unit = std::pow(10.0L, static_cast<long double>(lastPlace));
  const long double tolerance = 0.5L * unit + std::fabs(exact(x)) * 1e-17L;
  const long double error = std::fabs(shown - exact(x));
  require(error <= tolerance, what + ": '" + field + "' is not within half a unit of the value");
}

void checkFixed(float x, int w, int d) {
  const std::string what = "F" + std::to_string(w) + "." + std::to_string(d) + " of " + hexFloat(x);
  const std::string field = renderGuarded(w, [&](char* f) { niwelak::renderFixedField(x, w, d, f); }, what);
  require(niwelak::renderFixed(x, w, d) == field, what + ": string form differs");
  if (std::isnan(x)) return require(allOf(field, '?'), what + ": NaN must give '?'");
  if (std::isinf(x)) return require(allOf(field, x > 0 ? '+' : '-'), what + ": infinity must give signs");

  // A field wide enough for any Real with these d digits: the value must
  // always fit there, and it decides whether the narrow field could hold it.
  const int wideW = w + 50;
  const std::string wide = niwelak::renderFixed(x, wideW, d);
  require(!allOf(wide, '*'), what + ": asterisks in a field of " + std::to_string(wideW));
  const std::string need = essential(wide);
  if (allOf(field, '*')) {
    require(need.size() > static_cast<std::size_t>(w), what + ": asterisks though '" + need + "' fits");
    return;
  }
  require(need.size() <= static_cast<std::size_t>(w), what + ": '" + field + "' shown though it cannot fit");
  require(essential(field) == need, what + ": '" + field + "' differs from the wide field '" + wide + "'");

  const std::size_t point = field.find('.');
  require(point != std::string::npos && field.size() - point - 1 == static_cast<std::size_t>(d),
          what + ": not d digits after the point in '" + field + "'");
  for (std::size_t i = field.find_first_not_of(" -"); i < field.size(); ++i) {
    require(i == point || (field[i] >= '0' && field[i] <= '9'), what + ": stray character in '" + field + "'");
  }
  const long double shown = std::strtold(field.c_str(), nullptr);
  const bool shownNonzero = shown != 0.0L;
  checkLeft(field, x, shownNonzero, what);
  const int e = x == 0.0f ? 0 : decimalExponent(x);
  checkNear(std::fabs(shown), std::fabs(x), std::max(-d, e - 9), what, field);
  if (e + d >= 0) checkTie(shown, x, std::min(e + d, 9), what, field);
}

void checkExponent(float x, int w, int d) {
  const std::string what = "E" + std::to_string(w) + "." + std::to_string(d) + " of " + hexFloat(x);
  const std::string field = renderGuarded(w, [&](char* f) { niwelak::renderExponentField(x, w, d, f); }, what);
  require(niwelak::renderExponent(x, w, d) == field, what + ": string form differs");
  if (std::isnan(x)) return require(allOf(field, '?'), what + ": NaN must give '?'");
  if (std::isinf(x)) return require(allOf(field, x > 0 ? '+' : '-'), what + ": infinity must give signs");

  // ".", d digits and four exponent characters, and a sign when a negative
  // value shows a nonzero digit (any d >= 1 does, since x is not zero).
  const bool negative = std::signbit(x) && x != 0.0f;
  const bool sign = negative && d > 0;
  const int needed = d + 5 + (sign ? 1 : 0);
  if (needed > w) {
    require(allOf(field, '*'), what + ": '" + field + "' shown though it cannot fit");
    return;
  }
  require(!allOf(field, '*') || w == 0, what + ": asterisks though the value fits");
  const std::size_t mark = field.size() - 4;
  require(field[mark] == 'E' && (field[mark + 1] == '+' || field[mark + 1] == '-'),
          what + ": no exponent in '" + field + "'");
  const std::size_t point = field.find('.');
  require(point + 1 + static_cast<std::size_t>(d) == mark, what + ": not d digits in '" + field + "'");
  const std::string mantissa = field.substr(0, mark);
  checkLeft(mantissa, x, sign, what);
  if (d > 0 && x != 0.0f) {
    require(field[point + 1] != '0', what + ": mantissa not normalised in '" + field + "'");
  }
  if (x == 0.0f) require(field.compare(mark, 4, "E+00") == 0, what + ": zero with a nonzero exponent");
  if (d == 0) return;  // no digit shown, nothing to read back
  const long double shown = std::strtold(field.c_str(), nullptr);
  const int e = x == 0.0f ? 0 : decimalExponent(x);
  checkNear(std::fabs(shown), std::fabs(x), e - std::min(d, 9), what, field);
  checkTie(shown, x, std::min(d, 9), what, field);
}

// Nine significant digits identify every Real: the E form read back by the
// keyboard conversion gives the same value.
void checkRoundTrip(float x) {
  if (!std::isfinite(x)) return;
  const std::string field = niwelak::renderExponent(x, 16, 9);
  const std::string text = field.substr(field.find_first_not_of(' '));
  float back = 12345.0f;
  const int error = niwelak::convertReal(text, back);
  const std::string what = "E16.9 of " + hexFloat(x) + " = '" + field + "'";
  require(error == 0, what + ": reads back with error " + std::to_string(error));
  if (x == 0.0f) {
    require(back == 0.0f, what + ": zero reads back as " + hexFloat(back));
  } else {
    require(std::memcmp(&back, &x, sizeof x) == 0, what + ": reads back as " + hexFloat(back));
  }
}

float pickReal(Bytes& in) {
  switch (in.byte() % 4) {
    case 0: {
      // Binary fractions: exact ties of decimal rounding live here.
      const auto n = static_cast<std::int32_t>(in.u32()) >> in.small(0, 24);
      return std::ldexp(static_cast<float>(n), -in.small(0, 40));
    }
    case 1: {
      // Decimal values near the round numbers people type.
      const long double n = static_cast<std::int32_t>(in.u32() % 2000001u) - 1000000;
      return static_cast<float>(n * std::pow(10.0L, in.small(-45, 38) - 6));
    }
    default:
      return in.real();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  // A few fields per input keeps each run short, so the fuzzer can try many.
  for (int fields = 0; fields < 4 && in.left() >= 3; ++fields) {
    const int w = in.small(1, MAX_WIDTH);
    const int d = in.small(0, 255) % (w + 1);
    switch (in.byte() % 3) {
      case 0:
        checkInteger(static_cast<std::int32_t>(in.u32()), w);
        break;
      case 1: {
        const float x = pickReal(in);
        checkFixed(x, w, d);
        checkRoundTrip(x);
        break;
      }
      default: {
        const float x = pickReal(in);
        checkExponent(x, w, d);
        checkRoundTrip(x);
        break;
      }
    }
  }
  return 0;
}
