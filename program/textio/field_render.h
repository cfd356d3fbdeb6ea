#pragma once
// Rendering of one item into an I, F or E field of a format text.  Each
// function writes exactly w characters to `field` and never fails: a value
// that does not fit gives w asterisks; infinities and NaN give w copies of
// "+", "-" or "?".
#include <array>
#include <string>

#include "program/textio/numbers.h"

namespace niwelak {

void renderIntegerField(Integer value, int w, char* field);
void renderFixedField(Real value, int w, int d, char* field);      // Fw.d
void renderExponentField(Real value, int w, int d, char* field);   // Ew.d

// Convenience forms for callers that want a string (tests, diagnostics).
std::string renderInteger(Integer value, int w);
std::string renderFixed(Real value, int w, int d);
std::string renderExponent(Real value, int w, int d);

// The 18 leading significant digits of a finite real, |x| = 0.d1d2...d18 x
// 10^exponent with d1 != 0, taken from the exact stored value and rounded
// half to even at the 18th digit.  Zero of either sign has all digits 0,
// exponent 0 and is not negative.  The F and E layouts work only on these.
struct SignificantDigits {
  static constexpr int COUNT = 18;
  std::array<unsigned char, COUNT> digits{};  // values 0..9, d1 first
  int exponent = 0;
  bool negative = false;
  bool isZero() const { return digits[0] == 0; }
};

SignificantDigits significantDigits(Real value);  // value must be finite

// The Ew.d layout of a digit string.  Exposed on its own because exponents of
// three digits and more cannot come from a Real, yet the field has a form for
// them.
void renderExponentDigits(const SignificantDigits& x, int w, int d, char* field);

}  // namespace niwelak
