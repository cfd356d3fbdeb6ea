#pragma once
// The slope layers of the realization grid ZXY(NX, NY, 3), first index
// fastest: layer 2 the slope along each trace, layer 3 the slope across
// the traces, both derived from the heights of layer 1.
#include "program/textio/numbers.h"

namespace niwelak {

// Layer 2: central difference along the trace with node spacing H; every
// trace is one period, so node 0 is node NX and node NX+1 is node 1.
// Layer 3: the difference to the next trace over the spacing DEY; the last
// trace takes the difference to the trace before it, so with two traces
// both get the one difference there is.  A single trace has no slope
// across.
void fillSlopeLayers(Real* ZXY, Integer NX, Integer NY, Real H, Real DEY);

}  // namespace niwelak
