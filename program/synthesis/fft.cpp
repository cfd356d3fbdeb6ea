#include "program/synthesis/fft.h"

#include <utility>
#include <vector>

#include "program/synthesis/rounded_trig.h"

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

// The twiddle factors of every level of a transform of length N, level
// after level, the factor of J = 1..LE1 of a level at its J-1: the cosine
// and the sine of the forward direction.  They depend on N alone, and the
// synthesis transforms the same length again and again, so the factors of
// the last length are kept.
struct Twiddles {
  Integer n = -1;
  std::vector<Real> cosines;
  std::vector<Real> sines;
};

const Twiddles& twiddlesFor(Integer N) {
  static Twiddles kept;
  if (kept.n == N) return kept;
  kept.cosines.clear();
  kept.sines.clear();
  for (Integer LE1 = N / 2; LE1 >= 1; LE1 /= 2) {
    const Real ARG = static_cast<Real>(static_cast<Extended>(PI) / LE1);
    for (Integer J = 1; J <= LE1; ++J) {
      // The sine takes the exact product, the cosine the product rounded to
      // a Real: both roundings are part of the stored realizations.
      const Extended theta = static_cast<Extended>(J - 1) * ARG;
      kept.cosines.push_back(roundedCos(static_cast<Real>(theta)));
      kept.sines.push_back(roundedSin(theta));
    }
  }
  kept.n = N;
  return kept;
}

}  // namespace

void FFT(Complex* CX, Integer N, Integer INV) {
  // One-based access, so the loops read like the index arithmetic of the
  // algorithm.
  const auto cx = [CX](Integer k) -> Complex& { return CX[k - 1]; };

  Integer M = 0;
  for (Integer count = N / 2; count != 0; count /= 2) ++M;

  const Extended SIGN = (INV == 1) ? 1.0L : -1.0L;

  const Twiddles& twiddles = twiddlesFor(N);
  std::size_t level = 0;  // the first factor of the level
  Integer LE1 = N;
  for (Integer L = 1; L <= M; ++L) {
    const Integer LE = LE1;
    LE1 = LE / 2;
    for (Integer J = 1; J <= LE1; ++J) {
      const std::size_t at = level + static_cast<std::size_t>(J - 1);
      const Real Wre = twiddles.cosines[at];
      // The direction's sign changes no rounding: -x rounds to minus the
      // rounding of x.
      const Real Wim = SIGN > 0 ? twiddles.sines[at] : -twiddles.sines[at];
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
    level += static_cast<std::size_t>(LE1);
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
