#include "library/analysis/state_transition.h"

#include <cmath>
#include <stdexcept>

namespace niwelak::internal {
namespace {

using Matrix = std::vector<long double>;

Matrix product(const Matrix& x, const Matrix& y, std::size_t n) {
  Matrix p(n * n, 0.0L);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < n; ++k) {
      const long double xik = x[i * n + k];
      for (std::size_t j = 0; j < n; ++j) p[i * n + j] += xik * y[k * n + j];
    }
  }
  return p;
}

long double normOne(const Matrix& x, std::size_t n) {
  long double most = 0.0L;
  for (std::size_t j = 0; j < n; ++j) {
    long double column = 0.0L;
    for (std::size_t i = 0; i < n; ++i) column += std::fabs(x[i * n + j]);
    most = std::max(most, column);
  }
  return most;
}

}  // namespace

SquareMatrix matrixExponential(const SquareMatrix& M) {
  const std::size_t n = M.n;
  if (M.a.size() != n * n) throw std::invalid_argument("a square matrix needs n * n elements");
  for (double v : M.a) {
    if (!std::isfinite(v)) throw std::invalid_argument("the matrix has an element that is not a finite number");
  }
  // Halve until the norm is at most 1/2: the series then gains more than
  // a bit per term, and 30 terms reach far below the rounding of the
  // squarings that follow.
  Matrix x(M.a.begin(), M.a.end());
  const long double norm = normOne(x, n);
  int squarings = 0;
  if (norm > 0.5L) squarings = static_cast<int>(std::ceil(std::log2(static_cast<double>(norm / 0.5L))));
  const long double scale = std::ldexp(1.0L, -squarings);
  for (long double& v : x) v *= scale;

  Matrix sum(n * n, 0.0L), term(n * n, 0.0L);
  for (std::size_t i = 0; i < n; ++i) sum[i * n + i] = term[i * n + i] = 1.0L;
  for (int k = 1; k <= 30; ++k) {
    term = product(term, x, n);
    for (long double& v : term) v /= k;
    for (std::size_t i = 0; i < n * n; ++i) sum[i] += term[i];
  }
  for (int s = 0; s < squarings; ++s) sum = product(sum, sum, n);

  SquareMatrix e{n, std::vector<double>(n * n)};
  for (std::size_t i = 0; i < n * n; ++i) e.a[i] = static_cast<double>(sum[i]);
  return e;
}

HeldInputStep heldInputStep(const SquareMatrix& A, const std::vector<double>& b, double T) {
  const std::size_t n = A.n;
  if (b.size() != n) throw std::invalid_argument("the input vector must have as many elements as the matrix has rows");
  SquareMatrix augmented{n + 1, std::vector<double>((n + 1) * (n + 1), 0.0)};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) augmented.a[i * (n + 1) + j] = A(i, j) * T;
    augmented.a[i * (n + 1) + n] = b[i] * T;
  }
  const SquareMatrix e = matrixExponential(augmented);
  HeldInputStep step{{n, std::vector<double>(n * n)}, std::vector<double>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) step.Phi.a[i * n + j] = e(i, j);
    step.Gamma[i] = e(i, n);
  }
  return step;
}

}  // namespace niwelak::internal
