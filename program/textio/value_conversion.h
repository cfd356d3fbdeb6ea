#pragma once
// Conversion of one typed value (the characters of a free-form read value,
// without separators) into an Integer or a Real.  Each returns 0 and stores
// the value, or returns the error number and leaves `out` unchanged.
#include <string_view>

#include "program/textio/numbers.h"

namespace niwelak {

// Optional sign and one or more digits: 2530 sign alone, 2514 any other
// character, 2531 outside the 32-bit range.
int convertInteger(std::string_view text, Integer& out);

// Optional sign, digits with an optional point, optional exponent (E, e, D,
// d, or a sign directly followed by digits): 2530 sign alone, 2519 malformed
// or exponent out of [-32768, 32767], 4000 normalised exponent out of the
// 16-bit range.  Only the first 18 significant digits count; digits and the
// power of ten are combined in extended precision and rounded once to a Real.
int convertReal(std::string_view text, Real& out);

}  // namespace niwelak
