/*
 * Pins down how typed text becomes an Integer or a Real: which spellings are accepted, which error
 * number a refused one returns, and how the value is rounded. Most tests are tables of text, error
 * and value; the Real tables all run through one shared helper. The output variable is preset
 * before a table's conversion, so the tests also require that a refused text leaves it alone. A
 * final test prints random Reals in two layouts and reads them back.
 */
#include "program/textio/value_conversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace niwelak {
namespace {

// No table below expects either of these values, so both a write on a refused text and a missing
// write on an accepted one show up.
constexpr Integer UNTOUCHED_INTEGER = 4242;
constexpr Real UNTOUCHED_REAL = 42.25f;

struct IntegerCase {
  const char* text;
  int error;
  Integer value;  // meaningful when error == 0
};

// The limit is on the value, not on the length: leading zeros pass. The range is lopsided, so the
// sign must count in the overflow check: -2147483648 is accepted while 2147483648 gives 2531. A
// sign alone has its own error 2530, but an empty text gives 2514.
TEST(ConvertInteger, AcceptsSignAndDigitsAndRefusesTheRest) {
  const IntegerCase cases[] = {
      {"7", 0, 7},
      {"+7", 0, 7},
      {"007", 0, 7},
      {"-0", 0, 0},
      {"0", 0, 0},
      {"-12", 0, -12},
      {"2147483647", 0, 2147483647},
      {"-2147483648", 0, INT32_MIN},
      {"0000000000000000000000002147483647", 0, 2147483647},
      {"2147483648", 2531, 0},
      {"-2147483649", 2531, 0},
      {"99999999999999999999999", 2531, 0},
      {"-", 2530, 0},
      {"+", 2530, 0},
      {"0.5", 2514, 0},
      {"1e0", 2514, 0},
      {"7.", 2514, 0},
      {"1-", 2514, 0},
      {"+-1", 2514, 0},
      {"12a", 2514, 0},
      {"1\r", 2514, 0},
      {"", 2514, 0},
  };
  for (const IntegerCase& c : cases) {
    Integer out = UNTOUCHED_INTEGER;
    EXPECT_EQ(convertInteger(c.text, out), c.error) << '"' << c.text << '"';
    EXPECT_EQ(out, c.error == 0 ? c.value : UNTOUCHED_INTEGER) << '"' << c.text << '"';
  }
}

struct RealCase {
  const char* text;
  int error;
  Real value;  // meaningful when error == 0; compared bit for bit
};

// Takes a half-open range. Comparing bit patterns rather than values tells -0.0 from 0.0, which ==
// would call equal.
void expectReals(const RealCase* begin, const RealCase* end) {
  for (const RealCase* c = begin; c != end; ++c) {
    Real out = UNTOUCHED_REAL;
    EXPECT_EQ(convertReal(c->text, out), c->error) << '"' << c->text << '"';
    const Real expected = c->error == 0 ? c->value : UNTOUCHED_REAL;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out), std::bit_cast<std::uint32_t>(expected))
        << '"' << c->text << "\" gave " << out << ", expected " << expected;
  }
}

// The exponent letter may be E or D in either case, or be left out when the exponent has a sign:
// "0.005+2" is 0.005 x 10^2 = 0.5.
TEST(ConvertReal, WritingsOfOneHalf) {
  const RealCase cases[] = {
      {"0.5", 0, 0.5f},  {".5", 0, 0.5f},    {"5e-1", 0, 0.5f},   {"5E-1", 0, 0.5f}, {"5D-1", 0, 0.5f},
      {"5d-1", 0, 0.5f}, {"5.-1", 0, 0.5f},  {"+.5", 0, 0.5f},    {"50E-2", 0, 0.5f}, {"0.05e+1", 0, 0.5f},
      {"5-1", 0, 0.5f},  {"0.005+2", 0, 0.5f}, {"5E-0001", 0, 0.5f}, {"-.5", 0, -0.5f},
  };
  expectReals(std::begin(cases), std::end(cases));
}

TEST(ConvertReal, ValuesOfTheDialogue) {
  const RealCase cases[] = {
      {"0.1", 0, 0.1f},   {"0.7", 0, 0.7f},   {"0", 0, 0.0f},       {"1", 0, 1.0f},
      {"0.2", 0, 0.2f},   {"1.5-3", 0, 0.0015f}, {"1.5+3", 0, 1500.0f}, {"12.", 0, 12.0f},
      {"007.25", 0, 7.25f}, {"-3E2", 0, -300.0f},
  };
  expectReals(std::begin(cases), std::end(cases));
}

// A point or a complete exponent is enough to make a zero, and so is an empty text, which
// convertInteger refuses.
TEST(ConvertReal, MantissaWithoutDigitsIsZeroWithTheTypedSign) {
  const RealCase cases[] = {
      {"E5", 0, 0.0f}, {".", 0, 0.0f}, {"-.", 0, -0.0f}, {"-E5", 0, -0.0f}, {"+e-3", 0, 0.0f}, {"", 0, 0.0f},
  };
  expectReals(std::begin(cases), std::end(cases));
}

// An exponent letter or sign needs at least one digit after it. The C library's strtof would
// accept "inf", "nan" and "0x10", so these cases keep its wider grammar out.
TEST(ConvertReal, MalformedValues) {
  const RealCase cases[] = {
      {"-", 2530, 0},   {"+", 2530, 0},    {"1.2.3", 2519, 0}, {"..", 2519, 0},   {"1x", 2519, 0},
      {"E", 2519, 0},   {"1E", 2519, 0},   {"1D", 2519, 0},    {"1E+", 2519, 0},  {"1e-", 2519, 0},
      {"1+", 2519, 0},  {"1E5.0", 2519, 0}, {"1EE5", 2519, 0},  {"1e5e5", 2519, 0}, {"1E+-5", 2519, 0},
      {"inf", 2519, 0}, {"nan", 2519, 0},  {"0x10", 2519, 0},  {"1.5-3x", 2519, 0}, {"1\r", 2519, 0},
  };
  expectReals(std::begin(cases), std::end(cases));
}

// In the 23-digit case the last five digits are dropped but still count as places:
// 123456789012345678 x 10^5.
TEST(ConvertReal, OnlyEighteenSignificantDigitsCount) {
  const RealCase cases[] = {
      // 1 + 2^-24 is the midpoint between 1 and the next Real.  The
      // nineteenth digit would lift the value above it; dropped, it leaves
      // the value below.
      {"1.000000059604644776", 0, 1.0f},
      {"1.00000005960464478", 0, 1.00000011920928955078125f},
      // 2^24 + 1 is a midpoint too (ties go to the even 2^24).
      {"16777217", 0, 16777216.0f},
      {"16777217.00000000001", 0, 16777216.0f},
      {"16777217.0000000001", 0, 16777218.0f},
      // Leading zeros are not significant: all eighteen digits still count.
      {"0000016777217.000000001", 0, 16777218.0f},
      // Dropped digits still move the point.
      {"12345678901234567890123", 0, 1.23456789012345678e22f},
      {"1000000000000000000000000000000000000000", 0, std::numeric_limits<float>::infinity()},
  };
  expectReals(std::begin(cases), std::end(cases));
}

TEST(ConvertReal, DigitsAndPowerAreCombinedBeforeTheOneRounding) {
  // 16777217.000000001 lies just above a midpoint of the Real grid by less
  // than half a double ulp: any intermediate rounding to double lands on
  // the midpoint and then on the even neighbour 2^24.
  Real out = 0;
  ASSERT_EQ(convertReal("16777217.000000001", out), 0);
  EXPECT_EQ(out, 16777218.0f);
  // The digits alone form an odd number above 2^53, which a double cannot hold, so scaling them in
  // double would already lose the final 1.
  ASSERT_EQ(convertReal("16777217000000001E-9", out), 0);
  EXPECT_EQ(out, 16777218.0f);
}

// Overflow gives a signed infinity and underflow a signed zero, both with error 0. 1E-45 is more
// than half the smallest subnormal, about 1.4E-45, and rounds up to it; 1E-46 is less than half
// and rounds to zero.
TEST(ConvertReal, BeyondTheRealRangeWithoutError) {
  const float inf = std::numeric_limits<float>::infinity();
  const RealCase cases[] = {
      {"1E39", 0, inf},
      {"-1E39", 0, -inf},
      {"3.4028235E38", 0, std::numeric_limits<float>::max()},
      {"3.4028236E38", 0, inf},
      {"0.1E32767", 0, inf},
      {"1E-45", 0, std::numeric_limits<float>::denorm_min()},
      {"1.1754942E-38", 0, 1.1754942E-38f},
      {"1E-46", 0, 0.0f},
      {"-1E-46", 0, -0.0f},
      {"1E-32768", 0, 0.0f},
      {".1E-32768", 0, 0.0f},
  };
  expectReals(std::begin(cases), std::end(cases));
}

// 1E32767 is 0.1 x 10^32768, one past the 16-bit limit, hence 4000. Digits beyond the eighteenth
// count as places here: nineteen digits with E32749 reach 32768 and fail, eighteen reach 32767 and
// pass.
TEST(ConvertReal, TypedExponentRangeVersusNormalisedExponentRange) {
  const RealCase cases[] = {
      // The exponent as typed must be a 16-bit number.
      {"1E32768", 2519, 0},
      {"1E-32769", 2519, 0},
      {"0E32768", 2519, 0},
      {"1E99999999999999999999", 2519, 0},
      {"1E+0032767", 4000, 0},
      // With the places of the mantissa, 0.d1d2... x 10^E must be one too.
      {"1E32767", 4000, 0},
      {"10E32766", 4000, 0},
      {".00001E-32767", 4000, 0},
      {".01E-32768", 4000, 0},
      {"1234567890123456789E32749", 4000, 0},
      {"123456789012345678E32749", 0, std::numeric_limits<float>::infinity()},
      // A zero mantissa has no places to add.
      {"0E32767", 0, 0.0f},
      {"0.000E-32768", 0, 0.0f},
      {"000000E32767", 0, 0.0f},
  };
  expectReals(std::begin(cases), std::end(cases));
}

std::string normalisedForm(float value) {
  // "d.dddddddde+XX" rewritten as "0.ddddddddd" "E" "+XX": nine digits.
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.8e", static_cast<double>(value));
  std::string text(scientific);
  std::string sign;
  // Taking the sign off first puts the point at index 1, as the substr calls below assume. Testing
  // the text instead of the value keeps the sign of -0.0.
  if (text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  const std::size_t e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1) + 1;
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%+03d", exponent);
  return sign + "0." + digits + tail;
}

// Nine significant digits are enough to identify any float, so both layouts must restore the exact
// bits. Drawing bit patterns rather than values brings in subnormals and both signs.
TEST(ConvertReal, PrintedRealsReadBackUnchanged) {
  std::mt19937 random(20240611u);
  std::uniform_int_distribution<std::uint32_t> bits;
  int checked = 0;
  while (checked < 200000) {
    const float value = std::bit_cast<float>(bits(random));
    // Infinities and NaNs are skipped before the count, so 200000 finite values are really tested.
    if (!std::isfinite(value)) continue;
    ++checked;
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.9e", static_cast<double>(value));
    const std::string normalised = normalisedForm(value);
    for (const std::string& text : {std::string(printed), normalised}) {
      Real back = 0;
      ASSERT_EQ(convertReal(text, back), 0) << text;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value))
          << text << " read back as " << back;
    }
  }
}

}  // namespace
}  // namespace niwelak
