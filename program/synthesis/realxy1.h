#pragma once
// Synthesis of two parallel road traces from a one-sided spectral density:
// random phases, a conjugate-symmetric spectrum, one inverse transform per
// pass.  The second trace is a part coherent with the first plus an
// independent remainder.
#include "program/synthesis/complex_spectrum.h"
#include "program/textio/numbers.h"

namespace niwelak {

// TRACE1, TRACE2: NX heights each (out).  CWORK: NX elements of work space,
// left holding the last transform.  H: step along the road (out).
// GWM: ND spectral values at (K-1)*DOMEGA; GWM(1) is not read.
// YDIST: distance between the traces; WKO, OMEGA0: coherence
// exp(-WKO*YDIST*omega/OMEGA0).  NX must be 2*(ND-1) and a power of two;
// nothing is checked.
void REALXY1(Real* TRACE1, Real* TRACE2, Complex* CWORK, Integer NX, Real& H, const Real* GWM, Integer ND,
             Real DOMEGA, Real YDIST, Real WKO, Real OMEGA0);

}  // namespace niwelak
