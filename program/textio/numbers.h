#pragma once
// The two data types of the whole program: every counter, size, switch and
// answer is an Integer; every physical quantity, array element and statistic
// is a Real.  Intermediate results that must keep a 64-bit significand are
// computed in `long double` (x87 extended on this platform) and rounded to a
// Real exactly where a value is stored.
#include <cstdint>

namespace niwelak {

using Integer = std::int32_t;
using Real = float;
using Extended = long double;

}  // namespace niwelak
