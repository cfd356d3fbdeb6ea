#pragma once
// The exact step of a linear system x' = A x + b u whose input u is held
// constant over the step T:
//   x(t + T) = Phi x(t) + Gamma u,  Phi = e^(A T),  Gamma = (int_0^T e^(A s) ds) b.
// Both are read off the exponential of the augmented matrix
// [[A, b], [0, 0]] T, so A need not be invertible and no time step enters
// but T itself.
#include <cstddef>
#include <vector>

namespace niwelak::internal {

// A square matrix, row by row.
struct SquareMatrix {
  std::size_t n = 0;
  std::vector<double> a;  // a[i * n + j]
  double operator()(std::size_t i, std::size_t j) const { return a[i * n + j]; }
};

// e^M by scaling and squaring with a Taylor series, in extended precision:
// to a few units of 1e-16 of its norm for any M whose e^M is not far
// smaller than that norm suggests.
SquareMatrix matrixExponential(const SquareMatrix& M);

struct HeldInputStep {
  SquareMatrix Phi;
  std::vector<double> Gamma;
};

HeldInputStep heldInputStep(const SquareMatrix& A, const std::vector<double>& b, double T);

}  // namespace niwelak::internal
