#pragma once
// One element of a complex spectrum array: a real part followed by an
// imaginary part, both Reals.
#include "program/textio/numbers.h"

namespace niwelak {

struct Complex {
  Real re;
  Real im;
};

}  // namespace niwelak
