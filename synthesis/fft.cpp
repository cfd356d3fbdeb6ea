#include "synthesis/fft.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "textio/checked_math.h"

namespace niwelak {
namespace {

// One unit in the last place below the float nearest to pi; the twiddle
// angles of stored realizations were built from this value.
constexpr Real PI = 3.14159250f;  // 0x40490FDA

// Division by the complex number (C, D) with the textbook quotient, so that
// special values (infinities, NaN, signed zeros) behave as a complex
// division does and not as a division of each part by a real.
Complex divide(Complex x, Extended C, Extended D) {
  const Extended re = x.re, im = x.im;
  const Extended den = C * C + D * D;
  return {static_cast<Real>((re * C + im * D) / den), static_cast<Real>((im * C - re * D) / den)};
}

// The twiddle factor of line J of a stage whose angle step is ARG.  The
// sine takes the exact product, the cosine the product rounded to a Real:
// both roundings are part of the stored realizations.  Wim is returned
// without the direction's sign.
struct Twiddle {
  Real Wre;
  Real Wim;
};

Twiddle twiddle(Integer J, Real ARG) {
  const Extended theta = static_cast<Extended>(J - 1) * ARG;
  return {static_cast<Real>(checkedCos(static_cast<Real>(theta))), static_cast<Real>(checkedSin(theta))};
}

// For a power-of-two length every stage's angles are angles of the first
// stage: the step doubles exactly from one stage to the next.  The first
// stage's factors of the last such length are kept, so the transforms of a
// pass compute them once.
constexpr Integer MOST_KEPT_LINES = 512;
Integer keptLength = 0;
Real keptStep = 0.0f;
std::array<Twiddle, MOST_KEPT_LINES> kept;

bool keepFirstStage(Integer N, Real ARG) {
  if (N < 2 || (N & (N - 1)) != 0 || N / 2 > MOST_KEPT_LINES) return false;
  if (keptLength != N || std::bit_cast<std::uint32_t>(keptStep) != std::bit_cast<std::uint32_t>(ARG)) {
    for (Integer J = 1; J <= N / 2; ++J) kept[static_cast<std::size_t>(J - 1)] = twiddle(J, ARG);
    keptLength = N;
    keptStep = ARG;
  }
  return true;
}

}  // namespace

void FFT(Complex* CX, Integer N, Integer INV) {
  // One-based access, so the loops read like the index arithmetic of the
  // algorithm.
  const auto cx = [CX](Integer k) -> Complex& { return CX[k - 1]; };

  Integer M = 0;
  for (Integer count = N / 2; count != 0; count /= 2) ++M;

  const Extended SIGN = (INV == 1) ? 1.0L : -1.0L;

  const Real firstARG = M >= 1 ? static_cast<Real>(static_cast<Extended>(PI) / (N / 2)) : 0.0f;
  const bool useKept = M >= 1 && keepFirstStage(N, firstARG);

  Integer LE1 = N;
  for (Integer L = 1; L <= M; ++L) {
    const Integer LE = LE1;
    LE1 = LE / 2;
    const Real ARG = static_cast<Real>(static_cast<Extended>(PI) / LE1);
    const Integer stride = N / 2 / LE1;
    const bool fromKept = useKept && ARG == std::ldexp(firstARG, L - 1);
    for (Integer J = 1; J <= LE1; ++J) {
      const Twiddle w = fromKept ? kept[static_cast<std::size_t>((J - 1) * stride)] : twiddle(J, ARG);
      const Real Wre = w.Wre;
      // The direction's sign changes no rounding: -x rounds to minus the
      // rounding of x.
      const Real Wim = SIGN > 0 ? w.Wim : -w.Wim;
      for (Integer I = J; I <= N; I += LE) {
        const Integer IP = I + LE1;
        const Extended Tre = static_cast<Extended>(cx(I).re) - cx(IP).re;
        const Extended Tim = static_cast<Extended>(cx(I).im) - cx(IP).im;
        cx(I).re = static_cast<Real>(static_cast<Extended>(cx(I).re) + cx(IP).re);
        cx(I).im = static_cast<Real>(static_cast<Extended>(cx(I).im) + cx(IP).im);
        cx(IP).re = static_cast<Real>(Tre * Wre - Tim * Wim);
        cx(IP).im = static_cast<Real>(Tim * Wre + Tre * Wim);
      }
    }
  }

  Integer J = 1;
  for (Integer I = 1; I <= N - 1; ++I) {
    if (I < J) std::swap(cx(I), cx(J));
    Integer K = N / 2;
    while (K < J) {
      J -= K;
      K /= 2;
    }
    J += K;
  }

  if (INV == 1) return;
  for (Integer k = 1; k <= N; ++k) cx(k) = divide(cx(k), static_cast<Extended>(N), 0.0L);
}

}  // namespace niwelak
