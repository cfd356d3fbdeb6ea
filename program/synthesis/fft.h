#pragma once
// In-place radix-2 decimation-in-frequency transform of a complex array
// whose length is a power of two.
#include "program/synthesis/complex_spectrum.h"
#include "program/textio/numbers.h"

namespace niwelak {

// CX(k) = sum over n of CX(n) * exp(SIGN * i * 2pi * (n-1)(k-1) / N), k = 1..N.
// INV == 1: SIGN = +1, no scaling.  Any other INV: SIGN = -1 and the result
// is divided by N.  N must be a power of two; it is not checked.
void FFT(Complex* CX, Integer N, Integer INV);

}  // namespace niwelak
