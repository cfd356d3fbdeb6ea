#pragma once
// The 18 leading significant digits of a finite Real, taken from its exact
// stored value and rounded half to even at the 18th digit: what every F and
// E field starts from.
#include <cstdint>

#include "program/textio/numbers.h"

namespace niwelak {

// |x| = n x 10^(exponent - 18) with 10^17 <= n < 10^18.  Zero of either
// sign has n = 0, exponent 0 and is not negative.
struct DecimalDigits {
  std::uint64_t n = 0;
  int exponent = 0;
  bool negative = false;
};

DecimalDigits decimalDigits(Real value);  // value must be finite

}  // namespace niwelak
