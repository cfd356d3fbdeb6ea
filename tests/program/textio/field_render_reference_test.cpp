// The program's F and E fields against the reference rendering kept in
// reference_field_render.h, byte for byte, over values chosen where a fast
// path can go wrong: every binade, the subnormals, the powers of ten, the
// ties and the near-ties at every rounding position, carries out of the
// first digit, and millions of random bit patterns.  The reference itself is
// held to the exact decimal expansion by field_render_test.cpp.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "program/textio/field_render.h"
#include "tests/program/textio/reference_field_render.h"

namespace niwelak {
namespace {

struct Shape {
  int w;
  int d;
};

// The fields the program's format texts name, then fields at the edges of
// the layout: no room for the zero before the point, no room for the sign,
// one digit, no digits, more digits than a Real has, very wide fields.
const std::vector<Shape> EXPONENT_SHAPES = {
    {15, 7}, {11, 4}, {12, 5}, {19, 12},                    // the program's
    {1, 0},  {5, 0},  {6, 0},  {7, 0},   {6, 1},  {7, 1},   // d of 0 and 1
    {8, 1},  {9, 4},  {10, 4}, {16, 9},  {15, 9}, {14, 9},  // the zero, the sign
    {17, 10}, {13, 8}, {30, 20}, {45, 40}, {46, 40}, {47, 40}, {48, 41},  // many zeros
    {33, 4}, {34, 4}, {35, 4}, {60, 9},  {120, 12},                       // wide
    {22, 17}, {23, 18}, {24, 17}, {22, 18}, {20, 10}, {22, 9}, {23, 9}, {13, 5}, {10, 5}, {11, 5},  // word stores
};

const std::vector<Shape> FIXED_SHAPES = {
    {13, 5}, {15, 7}, {20, 11}, {15, 5}, {15, 10},  // the program's
    {1, 0},  {2, 1},  {3, 1},   {4, 2},  {8, 3},  {12, 0}, {30, 20}, {50, 45},
};

// The program's own fields alone, for the runs over millions of values.
const std::vector<Shape> PROGRAM_EXPONENT_SHAPES = {{15, 7}, {11, 4}, {12, 5}, {19, 12}, {9, 4}};
const std::vector<Shape> PROGRAM_FIXED_SHAPES = {{13, 5}, {20, 11}};

// Renders into a buffer with guard bytes on both sides; a write outside the
// field shows as a changed guard in the text compared.
constexpr int GUARD = 16;

template <class Render>
std::string guarded(int w, Render render) {
  std::string buffer(static_cast<std::size_t>(w + 2 * GUARD), '\x7f');
  render(buffer.data() + GUARD);
  return buffer;
}

std::string fastExponent(Real value, int w, int d) {
  return guarded(w, [&](char* f) { renderExponentField(value, w, d, f); });
}
std::string referenceExponent(Real value, int w, int d) {
  return guarded(w, [&](char* f) { reference::renderExponentField(value, w, d, f); });
}
std::string fastFixed(Real value, int w, int d) {
  return guarded(w, [&](char* f) { renderFixedField(value, w, d, f); });
}
std::string referenceFixed(Real value, int w, int d) {
  return guarded(w, [&](char* f) { reference::renderFixedField(value, w, d, f); });
}

std::string describe(Real value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9e (bits %08x)", static_cast<double>(value), std::bit_cast<std::uint32_t>(value));
  return text;
}

// Compares every shape for each value (and its negation, with `bothSigns`);
// stops at the first difference so that a fault reports one case, not
// millions.
::testing::AssertionResult sameFields(const std::vector<Real>& values, const std::vector<Shape>& exponentShapes,
                                      const std::vector<Shape>& fixedShapes, bool bothSigns) {
  for (const Real magnitude : values) {
    for (const Real value : {magnitude, -magnitude}) {
      if (!bothSigns && value != magnitude) continue;
      for (const Shape& s : exponentShapes) {
        const std::string fast = fastExponent(value, s.w, s.d);
        const std::string expected = referenceExponent(value, s.w, s.d);
        if (fast != expected) {
          return ::testing::AssertionFailure() << "E" << s.w << "." << s.d << " of " << describe(value) << ": \""
                                               << fast << "\", reference \"" << expected << "\"";
        }
      }
      for (const Shape& s : fixedShapes) {
        const std::string fast = fastFixed(value, s.w, s.d);
        const std::string expected = referenceFixed(value, s.w, s.d);
        if (fast != expected) {
          return ::testing::AssertionFailure() << "F" << s.w << "." << s.d << " of " << describe(value) << ": \""
                                               << fast << "\", reference \"" << expected << "\"";
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameFields(const std::vector<Real>& values) {
  return sameFields(values, EXPONENT_SHAPES, FIXED_SHAPES, true);
}

Real fromBits(std::uint32_t bits) { return std::bit_cast<Real>(bits); }

TEST(FieldsMatchReference, ZerosInfinitiesAndNaN) {
  EXPECT_TRUE(sameFields({0.0f, HUGE_VALF, std::nanf(""), fromBits(0x7FC00001u), fromBits(0x7F800001u)}));
}

// The first, last and a few inner significands of every binade, subnormals
// included, and the neighbours of each power of two.
TEST(FieldsMatchReference, EveryBinade) {
  std::mt19937 random(240103u);
  std::vector<Real> values;
  for (std::uint32_t biased = 0; biased < 255; ++biased) {
    const std::uint32_t base = biased << 23;
    for (const std::uint32_t fraction : {0u, 1u, 2u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu}) {
      values.push_back(fromBits(base | fraction));
    }
    for (int n = 0; n < 64; ++n) values.push_back(fromBits(base | (static_cast<std::uint32_t>(random()) & 0x7FFFFFu)));
  }
  EXPECT_TRUE(sameFields(values));
}

// Every subnormal with a short significand, and random ones.
TEST(FieldsMatchReference, Subnormals) {
  std::mt19937 random(240104u);
  std::vector<Real> values;
  for (std::uint32_t fraction = 1; fraction < 4096; ++fraction) values.push_back(fromBits(fraction));
  for (int n = 0; n < 20000; ++n) values.push_back(fromBits(static_cast<std::uint32_t>(random()) & 0x7FFFFFu));
  EXPECT_TRUE(sameFields(values));
}

// The Reals next to each power of ten and next to 0.999..9 x 10^e for every
// count of nines: where the exponent steps and where rounding carries out of
// the first digit.
TEST(FieldsMatchReference, PowersOfTenAndCarries) {
  std::vector<Real> values;
  for (int e = -46; e <= 39; ++e) {
    for (int nines = 1; nines <= 12; ++nines) {
      const long double power = std::pow(10.0L, e);
      const long double below = power * (1.0L - std::pow(10.0L, -nines) / 2);
      for (const long double target : {power, below}) {
        const Real nearest = static_cast<Real>(target);
        Real v = nearest;
        for (int step = 0; step < 3; ++step) v = std::nextafter(v, 0.0f);
        for (int step = 0; step < 7; ++step, v = std::nextafter(v, HUGE_VALF)) {
          if (std::isfinite(v)) values.push_back(v);
        }
      }
    }
  }
  EXPECT_TRUE(sameFields(values));
}

// Reals nearest to the midpoints between K-digit numbers, for K = 1 to 10
// and every decimal exponent: the tie and the near-tie of each rounding
// position, including the ninth digit that the fields round to and the
// eighteenth that the digit string rounds to.
TEST(FieldsMatchReference, TiesAndNearTiesAtEveryPosition) {
  std::mt19937_64 random(240105u);
  std::vector<Real> values;
  for (int e = -45; e <= 38; ++e) {
    for (int k = 1; k <= 10; ++k) {
      for (int n = 0; n < 6; ++n) {
        const std::uint64_t low = static_cast<std::uint64_t>(std::pow(10.0L, k - 1));
        const std::uint64_t digits = low + random() % (9 * low);
        // (digits + 1/2) x 10^(e - k): the value 0.d1..dk5 x 10^e.
        const long double midpoint = (static_cast<long double>(digits) + 0.5L) * std::pow(10.0L, e - k);
        const Real nearest = static_cast<Real>(midpoint);
        if (!std::isfinite(nearest)) continue;
        values.insert(values.end(), {std::nextafter(nearest, 0.0f), nearest, std::nextafter(nearest, HUGE_VALF)});
      }
    }
  }
  // Exact ties: halves, quarters and eighths of integers and of small powers
  // of two end in a 5 at a known position.
  for (int p = 1; p <= 30; ++p) {
    for (std::uint32_t j = 1; j < 2000; j += 2) values.push_back(std::ldexp(static_cast<Real>(j), -p));
  }
  EXPECT_TRUE(sameFields(values));
}

// Random bit patterns over the whole range, and random values of the size a
// pass prints.
TEST(FieldsMatchReference, RandomBitPatterns) {
  std::mt19937 random(240106u);
  std::vector<Real> values;
  values.reserve(1u << 16);
  for (int round = 0; round < 32; ++round) {
    values.clear();
    for (int n = 0; n < (1 << 16); ++n) {
      const Real v = fromBits(static_cast<std::uint32_t>(random()));
      if (std::isfinite(v)) values.push_back(v);
    }
    ASSERT_TRUE(sameFields(values, PROGRAM_EXPONENT_SHAPES, PROGRAM_FIXED_SHAPES, false)) << "round " << round;
    // Every shape on a slice of them.
    values.resize(values.size() / 16);
    ASSERT_TRUE(sameFields(values)) << "round " << round;
  }
}

TEST(FieldsMatchReference, RandomEverydayValues) {
  std::mt19937 random(240107u);
  std::vector<Real> values;
  for (int n = 0; n < 1000000; ++n) {
    const std::uint32_t biased = 100u + static_cast<std::uint32_t>(random() % 60u);  // about 1e-8 to 1e10
    values.push_back(fromBits((biased << 23) | (static_cast<std::uint32_t>(random()) & 0x7FFFFFu)));
  }
  EXPECT_TRUE(sameFields(values, PROGRAM_EXPONENT_SHAPES, PROGRAM_FIXED_SHAPES, true));
}

}  // namespace
}  // namespace niwelak
