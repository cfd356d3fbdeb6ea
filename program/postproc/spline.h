#pragma once
// Coefficient table of the interpolating cubic spline through one period of
// a periodic profile sampled at equal steps.
#include "program/textio/numbers.h"

namespace niwelak {

// Nodes 1..NN (NN = N+1) at spacing H, ordinates Y with Y(N+1) = Y(1).
// Column i of WPRDX(4, N) receives AK, BK, CK, DK of interval i, where
// S(t) = AK*t**3 + BK*t**2 + CK*t + DK for t from 0 to H.  M receives the
// second derivatives at the nodes; E, G and R are work arrays of NN
// elements.  The end slope at both ends is the central difference across
// the seam of the period.  Fewer than three intervals: a message on the
// console and no array touched.
void SPLINT(Integer N, Integer NN, Real H, const Real* Y, Real* WPRDX, Real* M, Real* E, Real* G, Real* R);

}  // namespace niwelak
