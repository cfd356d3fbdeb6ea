#include "program/textio/field_render.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <string>

namespace niwelak {
namespace {

// Renders into a buffer with guard bytes on both sides, so that a renderer
// that writes beyond the field or leaves a position of it unwritten fails.
constexpr int GUARD = 16;
constexpr char UNTOUCHED = '\x7f';

template <class Render>
std::string renderGuarded(int w, Render render) {
  std::string buffer(static_cast<std::size_t>(w + 2 * GUARD), UNTOUCHED);
  render(buffer.data() + GUARD);
  const std::string before = buffer.substr(0, GUARD);
  const std::string after = buffer.substr(static_cast<std::size_t>(GUARD + w));
  EXPECT_EQ(before, std::string(GUARD, UNTOUCHED)) << "wrote before the field";
  EXPECT_EQ(after, std::string(GUARD, UNTOUCHED)) << "wrote after the field";
  std::string field = buffer.substr(GUARD, static_cast<std::size_t>(w));
  EXPECT_EQ(field.find(UNTOUCHED), std::string::npos) << "left a position unwritten";
  return field;
}

std::string integerField(Integer value, int w) {
  return renderGuarded(w, [&](char* f) { renderIntegerField(value, w, f); });
}
std::string fixedField(Real value, int w, int d) {
  return renderGuarded(w, [&](char* f) { renderFixedField(value, w, d, f); });
}
std::string exponentField(Real value, int w, int d) {
  return renderGuarded(w, [&](char* f) { renderExponentField(value, w, d, f); });
}

// ---------------------------------------------------------------- I fields

struct IntegerCase {
  Integer value;
  int w;
  const char* expected;
};

// A case's name says what it renders: the field and the value, with "minus"
// for a sign and "p" for the point ("I5_of_minus7", "F15_7_of_0p1").
std::string nameOfValue(const std::string& printed) {
  std::string name;
  for (const char c : printed) {
    if (c == '-') {
      name += "minus";
    } else if (c == '.') {
      name += 'p';
    } else if (c == '+') {
      name += "plus";
    } else {
      name += c;
    }
  }
  return name;
}

std::string integerCaseName(const ::testing::TestParamInfo<IntegerCase>& info) {
  return "I" + std::to_string(info.param.w) + "_of_" + nameOfValue(std::to_string(info.param.value));
}

void PrintTo(const IntegerCase& c, std::ostream* out) { *out << "I" << c.w << " of " << c.value; }

class IntegerFieldTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerFieldTest, RendersExactly) {
  const IntegerCase& c = GetParam();
  EXPECT_EQ(integerField(c.value, c.w), c.expected) << "I" << c.w << " of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, IntegerFieldTest,
    ::testing::Values(
        IntegerCase{513, 5, "  513"}, IntegerCase{-7, 5, "   -7"}, IntegerCase{0, 5, "    0"},
        IntegerCase{-1234, 5, "-1234"}, IntegerCase{123456, 5, "*****"}, IntegerCase{-12345, 5, "*****"},
        IntegerCase{12345, 5, "12345"},
        // The most negative value has no positive counterpart.
        IntegerCase{INT_MIN, 11, "-2147483648"}, IntegerCase{INT_MIN, 12, " -2147483648"},
        IntegerCase{INT_MIN, 10, "**********"}, IntegerCase{INT_MIN, 5, "*****"},
        IntegerCase{INT_MAX, 10, "2147483647"}, IntegerCase{INT_MAX, 9, "*********"},
        // One position.
        IntegerCase{0, 1, "0"}, IntegerCase{9, 1, "9"}, IntegerCase{10, 1, "*"}, IntegerCase{-1, 1, "*"},
        IntegerCase{-1, 2, "-1"}),
    integerCaseName);

TEST(IntegerFieldWide, FillsTheWholeWidestField) {
  const int w = 65527;
  const std::string field = integerField(-42, w);
  EXPECT_EQ(field, std::string(static_cast<std::size_t>(w - 3), ' ') + "-42");
}

// ---------------------------------------------------------------- F and E fields

struct RealCase {
  char kind;  // 'F' or 'E'
  Real value;
  int w, d;
  const char* expected;
};

std::string render(const RealCase& c) {
  return c.kind == 'F' ? fixedField(c.value, c.w, c.d) : exponentField(c.value, c.w, c.d);
}

// The fewest significant digits that give the Real back.
std::string shortest(Real value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

std::string realCaseName(const ::testing::TestParamInfo<RealCase>& info) {
  const RealCase& c = info.param;
  return std::string(1, c.kind) + std::to_string(c.w) + "_" + std::to_string(c.d) + "_of_" + nameOfValue(shortest(c.value));
}

void PrintTo(const RealCase& c, std::ostream* out) {
  *out << c.kind << c.w << "." << c.d << " of " << shortest(c.value);
}

class RealFieldTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealFieldTest, RendersExactly) {
  const RealCase& c = GetParam();
  EXPECT_EQ(render(c), c.expected) << c.kind << c.w << "." << c.d << " of " << c.value;
}

// The figures that the field rules themselves fix.
INSTANTIATE_TEST_SUITE_P(
    StatedExamples, RealFieldTest,
    ::testing::Values(
        RealCase{'F', 0.1f, 15, 7, "      0.1000000"}, RealCase{'F', -0.1f, 15, 7, "     -0.1000000"},
        RealCase{'F', 0.0f, 15, 7, "      0.0000000"}, RealCase{'F', 100.0f, 13, 5, "    100.00000"},
        RealCase{'F', 0.5f, 3, 1, "0.5"}, RealCase{'F', 0.5f, 2, 1, ".5"}, RealCase{'F', -0.5f, 3, 1, "-.5"},
        RealCase{'F', -0.5f, 2, 1, "**"},
        // Negative values that round to zero lose their sign.
        RealCase{'F', -0.0001f, 6, 2, "  0.00"}, RealCase{'F', -0.004f, 4, 2, " .00"},
        // Exact ties round toward zero.
        RealCase{'F', 2.5f, 3, 0, " 2."}, RealCase{'F', 0.125f, 5, 2, " 0.12"}, RealCase{'F', 0.05f, 4, 1, " 0.1"},
        // Carry into a new digit.
        RealCase{'F', 99.99999f, 8, 3, " 100.000"}, RealCase{'E', 0.999999f, 11, 4, " 0.1000E+01"},
        // Overflow.
        RealCase{'F', 123456.0f, 7, 1, "*******"}, RealCase{'F', 123456.0f, 8, 1, "123456.0"},
        RealCase{'F', -123456.0f, 8, 1, "********"},
        // At most nine significant digits.
        RealCase{'F', 0.1f, 20, 11, "       0.10000000100"}, RealCase{'F', 1234.5678f, 20, 11, "    1234.56775000000"},
        RealCase{'E', 1.0f, 19, 12, " 0.100000000000E+01"}, RealCase{'E', 0.123456789f, 19, 12, " 0.123456791000E+00"},
        RealCase{'F', 6.0E-7f, 15, 10, "   0.0000006000"},
        // E fields.
        RealCase{'E', 1.0f, 15, 7, "  0.1000000E+01"}, RealCase{'E', 0.0f, 15, 7, "  0.0000000E+00"},
        RealCase{'E', -1.0f, 11, 4, "-0.1000E+01"}, RealCase{'E', -1.234E-5f, 11, 4, "-0.1234E-04"},
        RealCase{'E', 123.456f, 12, 5, " 0.12346E+03"}, RealCase{'E', 1.0f, 9, 4, ".1000E+01"},
        RealCase{'E', -1.0f, 9, 4, "*********"}),
    realCaseName);

INSTANTIATE_TEST_SUITE_P(
    Rounding, RealFieldTest,
    ::testing::Values(
        // Rounding to no digit at all: 0.0099 at two decimals keeps only its
        // carry, 0.004 rounds away, 0.0009 is below the precision altogether.
        RealCase{'F', 0.0099f, 5, 2, " 0.01"}, RealCase{'F', -0.0099f, 5, 2, "-0.01"},
        RealCase{'F', 0.004f, 5, 2, " 0.00"}, RealCase{'F', -0.004f, 5, 2, " 0.00"},
        RealCase{'F', 0.0009f, 5, 2, " 0.00"}, RealCase{'F', -0.0009f, 4, 2, " .00"},
        RealCase{'F', 0.7f, 3, 0, " 1."}, RealCase{'F', 0.5f, 3, 0, " 0."}, RealCase{'F', -0.5f, 5, 0, "   0."},
        // Exact ties: 1.5, 2^-10 = 0.0009765625 and 0.375 are stored exactly.
        RealCase{'F', 1.5f, 5, 0, "   1."}, RealCase{'F', -2.5f, 5, 0, "  -2."}, RealCase{'F', 0.375f, 5, 2, " 0.37"},
        RealCase{'E', 0.0009765625f, 15, 6, "   0.976562E-03"}, RealCase{'E', -1.5f, 8, 1, "-0.1E+01"},
        // Decimal neighbours of a tie go by their stored value: 0.35 and 0.45 are
        // stored below, 0.55 above.
        RealCase{'F', 0.35f, 5, 1, "  0.3"}, RealCase{'F', 0.45f, 5, 1, "  0.4"}, RealCase{'F', 0.55f, 5, 1, "  0.6"},
        // Carry out of the first digit across the point.
        RealCase{'F', 0.999f, 5, 2, " 1.00"}, RealCase{'F', 9.9999f, 5, 2, "10.00"}, RealCase{'F', 9.9999f, 4, 2, "****"},
        RealCase{'F', -9.9999f, 5, 2, "*****"}, RealCase{'E', -0.99999f, 12, 4, " -0.1000E+01"}),
    realCaseName);

INSTANTIATE_TEST_SUITE_P(
    NineDigitLimit, RealFieldTest,
    ::testing::Values(
        RealCase{'F', 12345678.0f, 20, 11, "12345678.00000000000"},
        RealCase{'F', 123456789.0f, 20, 11, "********************"},  // stored as 123456792
        RealCase{'F', 123456789.0f, 20, 2, "        123456792.00"},
        // 1234567890 is stored as 1234567936: the tenth digit prints 0 after rounding up.
        RealCase{'F', 1234567890.0f, 20, 2, "       1234567940.00"},
        RealCase{'F', 1.0e10f, 16, 3, " 10000000000.000"},
        RealCase{'F', FLT_MAX, 45, 2, "   340282347000000000000000000000000000000.00"},
        RealCase{'E', 0.1f, 25, 15, "    0.100000001000000E+00"},
        RealCase{'E', -FLT_MAX, 22, 15, "-0.340282347000000E+39"}, RealCase{'E', -FLT_MAX, 20, 15, "********************"},
        RealCase{'E', 16777216.0f, 15, 10, ".1677721600E+08"}),
    realCaseName);

INSTANTIATE_TEST_SUITE_P(
    RangeLimits, RealFieldTest,
    ::testing::Values(
        RealCase{'E', FLT_MAX, 15, 7, "  0.3402823E+39"}, RealCase{'E', FLT_MAX, 16, 9, " 0.340282347E+39"},
        RealCase{'E', FLT_MIN, 15, 7, "  0.1175494E-37"},
        // Smallest subnormal 2^-149 = 1.40129846432...E-45.
        RealCase{'E', std::numeric_limits<Real>::denorm_min(), 15, 7, "  0.1401298E-44"},
        RealCase{'E', -std::numeric_limits<Real>::denorm_min(), 16, 9, "-0.140129846E-44"},
        RealCase{'F', std::numeric_limits<Real>::denorm_min(), 8, 3, "   0.000"},
        RealCase{'F', -std::numeric_limits<Real>::denorm_min(), 8, 3, "   0.000"}),
    realCaseName);

INSTANTIATE_TEST_SUITE_P(
    SignAndRoom, RealFieldTest,
    ::testing::Values(
        // The zero before the point needs one free position, two for a negative value.
        RealCase{'E', 1.0f, 10, 4, "0.1000E+01"}, RealCase{'E', -1.0f, 10, 4, "-.1000E+01"},
        RealCase{'E', -1.0f, 12, 4, " -0.1000E+01"}, RealCase{'F', -0.5f, 4, 1, "-0.5"},
        // Negative zero is zero: no sign, and the room rule of a positive value.
        RealCase{'F', -0.0f, 3, 1, "0.0"}, RealCase{'F', -0.0f, 5, 2, " 0.00"},
        RealCase{'E', -0.0f, 10, 4, "0.0000E+00"}, RealCase{'E', -0.0f, 15, 7, "  0.0000000E+00"},
        // Negative E fields fill their whole width, so consecutive ones touch.
        RealCase{'E', -1.0f, 12, 5, "-0.10000E+01"}, RealCase{'E', -123.456f, 12, 5, "-0.12346E+03"},
        RealCase{'E', -9.87654E-20f, 12, 5, "-0.98765E-19"}),
    realCaseName);

INSTANTIATE_TEST_SUITE_P(
    NarrowAndNoDecimals, RealFieldTest,
    ::testing::Values(
        RealCase{'F', 0.0f, 1, 0, "."}, RealCase{'F', 0.4f, 1, 0, "."}, RealCase{'F', 1.0f, 1, 0, "*"},
        RealCase{'F', 0.0f, 2, 0, "0."}, RealCase{'F', 3.0f, 5, 0, "   3."}, RealCase{'F', -3.0f, 5, 0, "  -3."},
        RealCase{'F', 0.5f, 1, 1, "*"}, RealCase{'E', 1.0f, 1, 0, "*"}, RealCase{'E', 1.0f, 5, 0, ".E+01"},
        // The point and the d digits must fit: 0.05 in F3.3 would need ".050".
        RealCase{'F', 0.05f, 3, 3, "***"}, RealCase{'F', 0.0f, 3, 3, "***"}, RealCase{'F', 0.0f, 4, 3, ".000"}),
    realCaseName);

INSTANTIATE_TEST_SUITE_P(
    NonFinite, RealFieldTest,
    ::testing::Values(
        RealCase{'F', std::numeric_limits<Real>::infinity(), 5, 2, "+++++"},
        RealCase{'F', -std::numeric_limits<Real>::infinity(), 5, 2, "-----"},
        RealCase{'F', std::numeric_limits<Real>::quiet_NaN(), 5, 2, "?????"},
        RealCase{'F', -std::numeric_limits<Real>::quiet_NaN(), 1, 0, "?"},
        RealCase{'E', std::numeric_limits<Real>::infinity(), 15, 7, "+++++++++++++++"},
        RealCase{'E', -std::numeric_limits<Real>::infinity(), 1, 0, "-"},
        RealCase{'E', std::numeric_limits<Real>::quiet_NaN(), 12, 5, "????????????"}),
    realCaseName);

TEST(FixedFieldWide, WritesTheWholeWidestField) {
  const int w = 65527;
  const int d = 65000;
  const std::string field = fixedField(0.5f, w, d);
  const std::string expected =
      std::string(static_cast<std::size_t>(w - d - 2), ' ') + "0.5" + std::string(static_cast<std::size_t>(d - 1), '0');
  EXPECT_EQ(field, expected);
  EXPECT_EQ(fixedField(-0.5f, w, w), std::string(static_cast<std::size_t>(w), '*'));
}

// ---------------------------------------------------------------- digit strings

// Builds a digit string 0.<digits> x 10^exponent for layouts a Real cannot reach.
SignificantDigits digitsOf(const char* text, int exponent, bool negative = false) {
  SignificantDigits x;
  for (std::size_t i = 0; text[i] != '\0' && i < x.digits.size(); ++i) {
    x.digits[i] = static_cast<unsigned char>(text[i] - '0');
  }
  x.exponent = exponent;
  x.negative = negative;
  return x;
}

std::string exponentDigitsField(const SignificantDigits& x, int w, int d) {
  return renderGuarded(w, [&](char* f) { renderExponentDigits(x, w, d, f); });
}

TEST(ExponentDigitsTest, ThreeDigitExponentDropsTheLetter) {
  EXPECT_EQ(exponentDigitsField(digitsOf("5", 99), 12, 5), " 0.50000E+99");
  EXPECT_EQ(exponentDigitsField(digitsOf("5", 100), 12, 5), " 0.50000+100");
  EXPECT_EQ(exponentDigitsField(digitsOf("5", -150), 12, 5), " 0.50000-150");
  EXPECT_EQ(exponentDigitsField(digitsOf("5", 999, true), 12, 5), "-0.50000+999");
  EXPECT_EQ(exponentDigitsField(digitsOf("5", 1000), 12, 5), "************");
  EXPECT_EQ(exponentDigitsField(digitsOf("5", -1000), 12, 5), "************");
  // Rounding up carries the exponent from 999 to 1000.
  EXPECT_EQ(exponentDigitsField(digitsOf("9999", 999), 12, 3), "************");
  EXPECT_EQ(exponentDigitsField(digitsOf("9999", 99), 12, 3), "   0.100+100");
}

TEST(ExponentDigitsTest, TieLooksAtEveryDigitUpToTheEighteenth) {
  // Digit 10 is 5; only a nonzero digit among 11..18 makes it round up.
  EXPECT_EQ(exponentDigitsField(digitsOf("1234567895", 0), 16, 9), " 0.123456789E+00");
  EXPECT_EQ(exponentDigitsField(digitsOf("123456789500000001", 0), 16, 9), " 0.123456790E+00");
  EXPECT_EQ(exponentDigitsField(digitsOf("123456789500100000", 0), 16, 9), " 0.123456790E+00");
  EXPECT_EQ(exponentDigitsField(digitsOf("999999999500000000", 5), 16, 9), " 0.999999999E+05");
  EXPECT_EQ(exponentDigitsField(digitsOf("999999999500000001", 5), 16, 9), " 0.100000000E+06");
  EXPECT_EQ(exponentDigitsField(digitsOf("15", 0), 8, 1), " 0.1E+00");
  EXPECT_EQ(exponentDigitsField(digitsOf("150000000000000001", 0), 8, 1), " 0.2E+00");
}

TEST(SignificantDigitsTest, ZeroOfEitherSign) {
  for (const Real zero : {0.0f, -0.0f}) {
    const SignificantDigits x = significantDigits(zero);
    EXPECT_TRUE(x.isZero());
    EXPECT_EQ(x.exponent, 0);
    EXPECT_FALSE(x.negative);
    for (const unsigned char digit : x.digits) EXPECT_EQ(digit, 0);
  }
}

TEST(SignificantDigitsTest, ExactValuesOfStoredReals) {
  // 0.1 is stored as 0.100000001490116119384765625: its 19th digit is 8 (above
  // half), so the 18th digit 1 rounds up to 2.
  const SignificantDigits tenth = significantDigits(0.1f);
  EXPECT_EQ(tenth.exponent, 0);
  std::string digits;
  for (const unsigned char c : tenth.digits) digits += static_cast<char>('0' + c);
  EXPECT_EQ(digits, "100000001490116119");
  // 2^-24 = 5.9604644775390625E-8 has 17 digits: no rounding, one zero after them.
  const SignificantDigits small = significantDigits(std::ldexp(1.0f, -24));
  digits.clear();
  for (const unsigned char c : small.digits) digits += static_cast<char>('0' + c);
  EXPECT_EQ(digits, "596046447753906250");
  EXPECT_EQ(small.exponent, -7);
  EXPECT_TRUE(significantDigits(-3.0f).negative);
}

// The C library prints the exact binary value rounded half to even, which is
// the digit string's own rule: the two agree on every finite Real.
TEST(SignificantDigitsTest, AgreeWithExactDecimalExpansion) {
  std::mt19937 random(20240611u);
  for (int n = 0; n < 200000; ++n) {
    const Real value = std::bit_cast<Real>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value) || value == 0.0f) continue;
    char text[40];
    std::snprintf(text, sizeof text, "%.17e", static_cast<double>(std::fabs(value)));
    // text is d.ddddddddddddddddde[+-]xx
    std::string expected;
    expected += text[0];
    expected.append(text + 2, 17);
    const int exponent10 = std::atoi(text + 20) + 1;

    const SignificantDigits x = significantDigits(value);
    std::string digits;
    for (const unsigned char c : x.digits) digits += static_cast<char>('0' + c);
    ASSERT_EQ(digits, expected) << "value " << text;
    ASSERT_EQ(x.exponent, exponent10) << "value " << text;
    ASSERT_EQ(x.negative, std::signbit(value));
  }
}

// The same where the digits come from 128-bit products (1e-14 and up): every
// height, coefficient and parameter a results file holds lies there, with
// the powers of two and ten and the edges of that range.
TEST(SignificantDigitsTest, AgreeWithExactDecimalExpansionOfEverydayValues) {
  std::mt19937 random(20260102u);
  std::vector<Real> values;
  for (int n = 0; n < 200000; ++n) {
    values.push_back(std::ldexp(static_cast<Real>(random() >> 8) / 16777216.0f, static_cast<int>(random() % 90) - 50));
  }
  for (int e = -60; e <= 127; ++e) {
    const Real p = std::ldexp(1.0f, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, HUGE_VALF)});
  }
  for (const Real edge : {1e-14f, 1e-13f, 1e17f, 1e18f, 1e19f, 0.1f, 1e-5f, 3.0e38f}) {
    values.insert(values.end(), {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, HUGE_VALF)});
  }
  for (const Real value : values) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17e", static_cast<double>(value));
    const SignificantDigits x = significantDigits(value);
    std::string digits;
    for (const unsigned char c : x.digits) digits += static_cast<char>('0' + c);
    ASSERT_EQ(digits, std::string(1, text[0]) + std::string(text + 2, 17)) << "value " << text;
    ASSERT_EQ(x.exponent, std::atoi(text + 20) + 1) << "value " << text;
  }
}

// ---------------------------------------------------------------- properties

Real randomFinite(std::mt19937& random) {
  for (;;) {
    const Real value = std::bit_cast<Real>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) return value;
  }
}

// The decimal exponent e with 10^(e-1) <= |x| < 10^e, found without the code
// under test.
int decimalExponent(long double magnitude) {
  int e = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  while (std::pow(10.0L, e - 1) > magnitude) --e;
  while (std::pow(10.0L, e) <= magnitude) ++e;
  return e;
}

TEST(FieldProperties, ExponentFieldLiesWithinHalfAUnitOfItsLastDigit) {
  std::mt19937 random(7u);
  for (int n = 0; n < 100000; ++n) {
    const Real value = randomFinite(random);
    const std::string field = exponentField(value, 15, 7);
    ASSERT_EQ(field.find('*'), std::string::npos) << field;
    const std::size_t letter = field.find('E');
    ASSERT_NE(letter, std::string::npos) << field;
    const int shownExponent = std::atoi(field.c_str() + letter + 1);
    const long double shown = std::strtold(field.c_str(), nullptr);
    const long double halfUnit = 0.5L * std::pow(10.0L, shownExponent - 7);
    ASSERT_LE(std::fabs(shown - static_cast<long double>(value)), halfUnit * (1 + 1e-9L))
        << field << " for " << value;
    if (value != 0.0f) {
      // Normalised mantissa: its first digit is not zero.
      ASSERT_NE(field[letter - 7], '0') << field;
    }
  }
}

TEST(FieldProperties, NineDigitExponentFieldReadsBackAsTheSameReal) {
  std::mt19937 random(11u);
  for (int n = 0; n < 100000; ++n) {
    const Real value = randomFinite(random);
    if (value == 0.0f) continue;
    const std::string field = exponentField(value, 16, 9);
    const Real back = std::strtof(field.c_str(), nullptr);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value))
        << field << " for " << value;
  }
}

TEST(FieldProperties, FixedFieldLiesWithinHalfAUnitOfItsLastSignificantDigit) {
  std::mt19937 random(13u);
  std::uniform_real_distribution<double> logMagnitude(-9.0, 7.0);
  for (int n = 0; n < 100000; ++n) {
    const bool negative = (random() & 1u) != 0;
    const Real value = static_cast<Real>((negative ? -1.0 : 1.0) * std::pow(10.0, logMagnitude(random)));
    const int d = static_cast<int>(random() % 12u);
    const int w = 10 + d;  // a sign and eight integer digits (after a carry) always fit
    const std::string field = fixedField(value, w, d);
    ASSERT_EQ(field.find('*'), std::string::npos) << field;
    ASSERT_EQ(field[static_cast<std::size_t>(w - d - 1)], '.') << field;
    const long double shown = std::strtold(field.c_str(), nullptr);
    const long double magnitude = std::fabs(static_cast<long double>(value));
    // Beyond the ninth significant digit the field shows zeros, not digits.
    const long double unit =
        std::max(std::pow(10.0L, -d), std::pow(10.0L, decimalExponent(magnitude) - 9));
    ASSERT_LE(std::fabs(shown - static_cast<long double>(value)), 0.5L * unit * (1 + 1e-9L))
        << field << " for " << value;
    const bool showsNonzero = field.find_first_of("123456789") != std::string::npos;
    ASSERT_EQ(field.find('-') != std::string::npos, negative && showsNonzero) << field;
  }
}

TEST(FieldProperties, EveryWidthGivesExactlyWCharacters) {
  std::mt19937 random(17u);
  for (int n = 0; n < 20000; ++n) {
    const Real value = randomFinite(random);
    const int w = 1 + static_cast<int>(random() % 30u);
    const int d = static_cast<int>(random() % static_cast<unsigned>(w + 1));
    // renderGuarded checks the field boundaries and that every position is written.
    const std::string f = fixedField(value, w, d);
    const std::string e = exponentField(value, w, d);
    const std::string i = integerField(static_cast<Integer>(random()), w);
    ASSERT_EQ(f.size(), static_cast<std::size_t>(w));
    ASSERT_EQ(e.size(), static_cast<std::size_t>(w));
    ASSERT_EQ(i.size(), static_cast<std::size_t>(w));
  }
}

TEST(FieldProperties, StringFormsMatchTheFieldForms) {
  EXPECT_EQ(renderInteger(-7, 5), "   -7");
  EXPECT_EQ(renderFixed(0.1f, 15, 7), "      0.1000000");
  EXPECT_EQ(renderExponent(-1.0f, 11, 4), "-0.1000E+01");
}

}  // namespace
}  // namespace niwelak
