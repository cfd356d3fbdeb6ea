#include "library/formats/field_value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace niwelak::internal {
namespace {

struct Case {
  const char* text;
  FieldType type;
  int width, decimals;
  FieldState state;
  double value;
  double halfUnit;
};

// Values as the program renders them; half units from the digits shown,
// never beyond the ninth significant one.
const Case cases[] = {
    {"  0.1000000E+01", FieldType::Exponent, 15, 7, FieldState::Number, 1.0, 0.5e-6},
    {"-0.1234E-04", FieldType::Exponent, 11, 4, FieldState::Number, -1.234e-5, 0.5e-8},
    {"  0.0000000E+00", FieldType::Exponent, 15, 7, FieldState::Number, 0.0, 0.0},
    {" 0.123456791000E+00", FieldType::Exponent, 19, 12, FieldState::Number, 0.123456791, 0.5e-9},
    {"      0.1000000", FieldType::Fixed, 15, 7, FieldState::Number, 0.1, 0.5e-7},
    {"       0.10000000100", FieldType::Fixed, 20, 11, FieldState::Number, 0.100000001, 0.5e-9},
    {"    1234.56775000000", FieldType::Fixed, 20, 11, FieldState::Number, 1234.56775, 0.5e-5},
    {".5", FieldType::Fixed, 2, 1, FieldState::Number, 0.5, 0.05},
    {"-.5", FieldType::Fixed, 3, 1, FieldState::Number, -0.5, 0.05},
    {" 2.", FieldType::Fixed, 3, 0, FieldState::Number, 2.0, 0.5},
    {"   0.0000006000", FieldType::Fixed, 15, 10, FieldState::Number, 6.0e-7, 0.5e-10},
    {"  513", FieldType::Integer, 5, 0, FieldState::Number, 513, 0.0},
    {"-1234", FieldType::Integer, 5, 0, FieldState::Number, -1234, 0.0},
    {"*****", FieldType::Integer, 5, 0, FieldState::Asterisks, 0, 0},
    {"*************", FieldType::Fixed, 13, 5, FieldState::Asterisks, 0, 0},
    {"+++++++++++++++", FieldType::Exponent, 15, 7, FieldState::PlusInfinity, 0, 0},
    {"---------------", FieldType::Exponent, 15, 7, FieldState::MinusInfinity, 0, 0},
    {"???????????????", FieldType::Exponent, 15, 7, FieldState::NotANumber, 0, 0},
};

TEST(FieldValue, ReadsEveryShapeTheRendererWrites) {
  for (const Case& c : cases) {
    const FieldParse p = parseField(c.text, {c.type, c.width, c.decimals, 3}, 12);
    ASSERT_TRUE(p.error.empty()) << c.text << ": " << p.error;
    EXPECT_EQ(p.field.state, c.state) << c.text;
    EXPECT_EQ(p.field.line, 12);
    EXPECT_EQ(p.field.column, 3);
    if (c.state == FieldState::Number) {
      EXPECT_DOUBLE_EQ(p.field.value, c.value) << c.text;
      EXPECT_NEAR(p.field.halfUnit, c.halfUnit, c.halfUnit * 1e-9) << c.text;
    }
  }
}

TEST(FieldValue, RefusesTextsOfTheWrongShape) {
  struct Bad {
    const char* text;
    FieldType type;
  };
  const Bad bad[] = {{"  1.0", FieldType::Integer}, {"     ", FieldType::Integer}, {" +++", FieldType::Integer},
                     {"  12-3", FieldType::Integer}, {"      0.1000000", FieldType::Exponent},
                     {"  0.1000000E+1 ", FieldType::Exponent}, {"  0.1E+01", FieldType::Fixed},
                     {"         ", FieldType::Fixed}, {"    1 000.0", FieldType::Fixed}, {"   nan", FieldType::Fixed},
                     {"   inf", FieldType::Fixed}, {"  -", FieldType::Fixed}, {"  1e5", FieldType::Fixed}};
  for (const Bad& b : bad) {
    const int width = static_cast<int>(std::string_view(b.text).size());
    EXPECT_FALSE(parseField(b.text, {b.type, width, 1, 1}, 1).error.empty()) << b.text;
  }
}

}  // namespace
}  // namespace niwelak::internal
