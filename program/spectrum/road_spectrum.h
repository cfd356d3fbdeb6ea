#pragma once
// Road power spectral density on the grid of road angular frequencies.
#include "program/textio/numbers.h"

namespace niwelak {

// Fills OMEGA(1..ND) with (I-1)*DOMEGA and GWM(1..ND) with the spectrum
// GWM0 * (1/OMEGA)**WE inside the open band (OMODD, OMODG), zero outside it.
// The reference angular frequency of 1 rad/m enters as the constant 1.
void computeRoadSpectrum(Real* OMEGA, Real* GWM, Integer ND, Real DOMEGA, Real OMODD, Real OMODG, Real WE,
                         Real GWM0);

}  // namespace niwelak
