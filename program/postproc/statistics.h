#pragma once
// The five statistics of a set of road heights or slopes, in the order of
// the statistics vector: mean, root mean square about zero, standard
// deviation about the mean (divisor: the number of values), minimum,
// maximum.
#include "program/textio/numbers.h"

namespace niwelak {

// Statistics of X(1..n), n >= 1, into STAT(1..5).
void MOST1(const Real* X, Integer n, Real* STAT);

// Statistics of layer L of A(M, N, K) (first index fastest), the M*N
// elements A(I, J, L), into STAT(1..5).  K is only the declared third
// dimension.
void MOST2(const Real* A, Integer M, Integer N, Integer K, Integer L, Real* STAT);

}  // namespace niwelak
