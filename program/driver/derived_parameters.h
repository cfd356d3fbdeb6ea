#pragma once
// The grid and spectrum parameters that follow from the steps and the band
// limits.  Pure, so the arithmetic can be held against the stated figures
// without running the dialogue.
#include "program/textio/numbers.h"

namespace niwelak {

struct GridAndBand {
  Integer ND = 0;  // points of the spectral grid
  Integer NY = 0;  // number of traces
  Real DEX = 0.0f, DEY = 0.0f;
  Real WL = 0.0f, WU = 0.0f;
};

struct DerivedParameters {
  Real DOMEGA = 0.0f;
  Integer NX = 0;
  Real ALX = 0.0f, ALY = 0.0f, OMEGA0 = 0.0f;
  Real DF2 = 0.0f, OMODD = 0.0f, OMODG = 0.0f;
};

// Length covered by `points` nodes at `step`: (points - 1) * step, the
// integer factor converted exactly, rounded to a Real once.
Real realizationExtent(Integer points, Real step);

// DOMEGA, NX, ALX, ALY, OMEGA0, DF2, OMODD, OMODG, in that order; each later
// value uses the stored (rounded) form of the earlier ones.
DerivedParameters deriveParameters(const GridAndBand& grid, Real PI, Real PI2);

}  // namespace niwelak
