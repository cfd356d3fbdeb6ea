#pragma once
// The realization grid, in the stretch of a pass that runs once the road
// spectrum is ready: the grid from the synthesis, its optional listing, the
// profile of the first trace with its statistics and spline table, and,
// after the results file has its block, the slopes and statistics of the
// whole grid.  The pass's generation stage runs these steps in order and
// writes the block between buildProfile and reportGridStatistics.
#include "program/synthesis/complex_spectrum.h"
#include "program/textio/numbers.h"

namespace niwelak {

// Calls the synthesis once per trace pair (IY = 1 .. NY-1) between its two
// messages and fills layer 1 of ZXY(NX, NY, 3) from the traces.
void generateRealization(Real* TRACE1, Real* TRACE2, Complex* CWORK, Integer NX, Integer NY, Real& H,
                         const Real* GWM, Integer ND, Real DOMEGA, Real DEY, Real WKO, Real OMEGA0, Real* ZXY,
                         Integer& IY, Real& YDIST);

// Asks whether to list the heights of every trace, and lists them on 1.
// The answer goes into the dialogue's one answer variable, so a null answer
// keeps what the question before set.
void offerRealizationListing(const Real* ZXY, Integer NX, Integer NY, Integer& ANSWER);

// The profile X(1..NX+1) of the first trace, closed by X(NX+1) = X(1), its
// statistics STATX and its spline table WPRDX (with the spline work arrays).
void buildProfile(const Real* TRACE1, Integer NX, Real H, Real* X, Integer& NSPL, Real* STATX, Real* WPRDX,
                  Real* M, Real* E, Real* G, Real* R);

// Slope layers 2 and 3 of ZXY, the statistics of the three layers into
// STAT(5, 3), their console table and, for a pass from a statistical
// description (IST = 0), the line that shows H.
void reportGridStatistics(Real* ZXY, Integer NX, Integer NY, Real H, Real DEY, Real* STAT, Integer IST);

}  // namespace niwelak
