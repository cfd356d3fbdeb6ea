#include "program/postproc/statistics.h"

#include <cstddef>
#include <cstdint>

#include "program/textio/checked_math.h"

namespace niwelak {

namespace {

// The running sums live in STAT(1) and STAT(2) and are rounded to a Real
// after every addition; the square itself is exact in extended precision
// and is not rounded on its own.
void startStatistics(Real first, Real* STAT) {
  STAT[0] = 0.0f;
  STAT[1] = 0.0f;
  STAT[2] = 0.0f;
  STAT[3] = first;
  STAT[4] = first;
}

void visitValue(Real v, Real* STAT) {
  STAT[0] = static_cast<Real>(static_cast<Extended>(STAT[0]) + v);
  STAT[1] = static_cast<Real>(STAT[1] + static_cast<Extended>(v) * v);
  if (v < STAT[3]) STAT[3] = v;
  if (v > STAT[4]) STAT[4] = v;
}

void finishStatistics(Integer count, Real* STAT) {
  const Extended c = count;
  STAT[0] = static_cast<Real>(STAT[0] / c);
  const Real q = static_cast<Real>(STAT[1] / c);
  STAT[1] = static_cast<Real>(checkedSqrt(q));
  // Mean square minus squared mean: for constant data rounding can push it
  // just below zero, where the deviation is taken as 0.
  const Real variance = static_cast<Real>(q - static_cast<Extended>(STAT[0]) * STAT[0]);
  STAT[2] = variance < 0.0f ? 0.0f : static_cast<Real>(checkedSqrt(variance));
}

}  // namespace

void MOST1(const Real* X, Integer n, Real* STAT) {
  startStatistics(X[0], STAT);
  for (Integer I = 1; I <= n; ++I) visitValue(X[I - 1], STAT);
  finishStatistics(n, STAT);
}

void MOST2(const Real* A, Integer M, Integer N, [[maybe_unused]] Integer K, Integer L, Real* STAT) {
  const auto at = [&](Integer I, Integer J) {
    return A[static_cast<std::ptrdiff_t>(I - 1) +
             static_cast<std::ptrdiff_t>(M) * ((J - 1) + static_cast<std::ptrdiff_t>(N) * (L - 1))];
  };
  // The sums run in a vector of their own, stored once at the end: the same
  // roundings, without reading STAT back after every store into memory that
  // could, for all the compiler knows, be the grid itself.
  Real running[5];
  startStatistics(at(1, 1), running);
  for (Integer J = 1; J <= N; ++J) {
    for (Integer I = 1; I <= M; ++I) visitValue(at(I, J), running);
  }
  for (int i = 0; i < 5; ++i) STAT[i] = running[i];
  // The count is the 32-bit product, wrapping as the integer arithmetic of
  // the program does.
  const auto count = static_cast<Integer>(static_cast<std::uint32_t>(M) * static_cast<std::uint32_t>(N));
  finishStatistics(count, STAT);
}

}  // namespace niwelak
