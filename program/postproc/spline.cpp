#include "program/postproc/spline.h"

#include <cstddef>

#include "program/textio/statements.h"

namespace niwelak {

namespace {
constexpr Integer TOO_FEW_INTERVALS_STATEMENT = 100;
}

void SPLINT(Integer N, Integer NN, Real H, const Real* Y, Real* WPRDX, Real* M, Real* E, Real* G, Real* R) {
  if (N < 3) {
    write(DEFAULT_UNIT, TOO_FEW_INTERVALS_STATEMENT, R"fmt((40H ZLE DOBRANA ( ZA MALA ) LICZBA DANYCH N///))fmt");
    return;
  }
  // One-based views of the caller's arrays, so the formulas read as written.
  const auto y = [Y](Integer i) -> Extended { return Y[i - 1]; };
  const auto at = [](Real* array, Integer i) -> Real& { return array[i - 1]; };
  const Extended h = H;

  // The end slope and the pivots are never stored, so they keep their
  // extended precision.
  const Extended D = (y(2) - y(N)) / (2 * h);

  // Right-hand sides of the system for the second derivatives, rows 1 to N
  // halved.  The last row takes its ordinate from node 1: the period closes.
  at(R, 1) = static_cast<Real>((6 / h) * ((y(2) - y(1)) / h - D));
  for (Integer i = 2; i <= N; ++i) {
    at(R, i) = static_cast<Real>(3 * (y(i - 1) - 2 * y(i) + y(i + 1)) / (h * h));
  }
  at(R, NN) = static_cast<Real>((6 / h) * ((y(N) - y(1)) / h + D));

  // Forward elimination of the tridiagonal system.
  at(E, 1) = -0.5f;
  at(G, 1) = static_cast<Real>(static_cast<Extended>(at(R, 1)) / 2);
  for (Integer i = 2; i <= N; ++i) {
    const Extended P = 2 + 0.5L * at(E, i - 1);
    at(E, i) = static_cast<Real>(-0.5L / P);
    at(G, i) = static_cast<Real>((at(R, i) - 0.5L * at(G, i - 1)) / P);
  }

  // Last value, then back substitution.
  at(M, NN) = static_cast<Real>((static_cast<Extended>(at(R, NN)) - at(G, N)) / (2 + static_cast<Extended>(at(E, N))));
  for (Integer i = N; i >= 1; --i) {
    at(M, i) = static_cast<Real>(at(G, i) + static_cast<Extended>(at(E, i)) * at(M, i + 1));
  }

  for (Integer i = 1; i <= N; ++i) {
    const Extended Mi = at(M, i);
    const Extended Mnext = at(M, i + 1);
    Real* column = WPRDX + 4 * static_cast<std::ptrdiff_t>(i - 1);
    column[0] = static_cast<Real>((Mnext - Mi) / (6 * h));
    column[1] = static_cast<Real>(Mi / 2);
    column[2] = static_cast<Real>((y(i + 1) - y(i)) / h - h * (2 * Mi + Mnext) / 6);
    column[3] = Y[i - 1];
  }
}

}  // namespace niwelak
