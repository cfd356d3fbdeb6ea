// The numbers of the text formats written from integers: the same
// characters as the C++ library's and C library's own conversions, which
// the writers used before and readers rely on.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "library/formats/abscissa_text.h"
#include "library/formats/crg_text.h"

namespace niwelak::generate {
namespace {

std::string abscissa(const AbscissaText& a, std::int64_t n) {
  char text[AbscissaText::MAX_LENGTH];
  return std::string(text, a.write(text, n));
}

// x as the library writes n * step to 12 significant digits.
std::string library(double step, std::int64_t n) {
  char text[64];
  const double x = static_cast<double>(n) * step;
  return std::string(text, std::to_chars(text, text + sizeof text, x, std::chars_format::general, 12).ptr);
}

TEST(AbscissaText, ShowsTheDecimalTheUserMeant) {
  const struct {
    double step;
    std::int64_t n;
    const char* text;
  } cases[] = {
      {0.1, 0, "0"},          {0.1, 3, "0.3"},           {0.1, 1023, "102.3"},       {0.1, -200, "-20"},
      {0.05, 7, "0.35"},      {0.025, 40000001, "1000000.025"}, {0.7, 3, "2.1"},      {0.001, 1, "0.001"},
      {1e-5, 1, "1e-05"},     {2.5, 4, "10"},            {0.1, 1073741823, "107374182.3"},
      {0.1, 9999999999, "999999999.9"}, {1.0, 999999999999, "999999999999"}, {1.0, 1000000000000, "1e+12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(abscissa(AbscissaText(c.step), c.n), c.text) << c.step << " x " << c.n;
  }
}

// Every row of every step a user may type, and of steps that are no short
// decimal: character for character what the library gives.
TEST(AbscissaText, WritesWhatTheLibraryWrites) {
  const double steps[] = {0.1,  0.05,  0.025, 0.01,  0.2,        0.3,      0.7,          1.0,   2.5,
                          0.001, 1e-5, 1e-7,  0.123456789, 123.456, 1.0 / 3.0, 0.1 + 1e-17, std::nextafter(0.1, 1.0),
                          0.3333, 7e-3, 1e-4, 1e5};
  std::mt19937_64 random(7);
  for (const double step : steps) {
    const AbscissaText a(step);
    std::vector<std::int64_t> rows;
    for (std::int64_t n = -2000; n <= 2000; ++n) rows.push_back(n);
    for (std::int64_t p = 10; p < (std::int64_t{1} << 34); p *= 10) {
      for (std::int64_t d = -3; d <= 3; ++d) rows.push_back(p + d), rows.push_back(-p - d);
    }
    for (int i = 0; i < 20000; ++i) rows.push_back(static_cast<std::int64_t>(random() >> 31) - (std::int64_t{1} << 32));
    for (const std::int64_t n : rows) {
      ASSERT_EQ(abscissa(a, n), library(step, n)) << "step " << step << ", n = " << n;
    }
  }
}

// The widest fixed form that fits, as the loop over printf's %.*f from
// width - 2 decimals down finds it, else the exponent form: the rule of
// the fields, written with the C library.
std::string printfReal(double value, int width) {
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width) - 9, ' ') + "*missing*";
  char text[400];
  for (int decimals = width - 2; decimals >= 0; --decimals) {
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (length > 0 && length <= width) return std::string(static_cast<std::size_t>(width - length), ' ') + text;
  }
  for (int decimals = width - 7; decimals >= 0; --decimals) {
    const int length = std::snprintf(text, sizeof text, "%*.*E", width, decimals, value);
    if (length <= width) break;
  }
  return text;
}

TEST(CrgReal, WritesWhatPrintfWrites) {
  std::mt19937_64 random(11);
  std::vector<double> values = {0.0,   -0.0,   1e-300, -1e-300, 5e-324,  0.125,  0.375,   -0.125,  2.5e-9,
                                -5e-9, 0.5,    9.99999999996, -9.9999999996, 99999999.995, 999999999.5,
                                1234567890.0, -123456789.0, 1e15, 1.2e19, -1.2e19, 12345678901234567890.0,
                                1e100, -1e100, 1e-5, 123.456, std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min()};
  // Heights of every size a road has, and exact ties of every width.
  std::normal_distribution<double> height(0.0, 0.01);
  for (int i = 0; i < 30000; ++i) values.push_back(height(random));
  for (int i = 0; i < 5000; ++i) values.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 120)));
  for (int i = 0; i < 2000; ++i) values.push_back(std::bit_cast<double>(random()));
  for (int k = 1; k < 18; ++k) {
    values.push_back(std::ldexp(1.0, -k));
    values.push_back(3 * std::ldexp(1.0, -k));
    values.push_back(-5 * std::ldexp(1.0, -k));
  }
  for (const int width : {10, 20}) {
    for (const double v : values) {
      char field[40];
      writeCrgReal(field, v, width);
      ASSERT_EQ(std::string(field, static_cast<std::size_t>(width)), printfReal(v, width)) << v << " in " << width;
    }
  }
}

// A value far beyond any road keeps its field's width: the exponent's
// third digit takes a decimal's place.
TEST(CrgReal, HugeValuesKeepTheirWidth) {
  EXPECT_EQ(crgReal(-1.25e100, 10), "-1.25E+100");
  EXPECT_EQ(crgReal(1.25e-100, 10), "0.00000000");
  EXPECT_EQ(crgReal(6.02e200, 20).size(), 20u);
}

}  // namespace
}  // namespace niwelak::generate
