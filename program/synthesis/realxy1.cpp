#include "program/synthesis/realxy1.h"

#include "program/synthesis/fft.h"
#include "program/synthesis/phase_generator.h"
#include "program/synthesis/rounded_trig.h"

namespace niwelak {
namespace {

constexpr Real PI = 3.14159274f;  // 0x40490FDB

// Fills CWORK with the lines K = 2..ND, each with the next phase of the
// generator and the amplitude amp(K), mirrors them into the conjugate half
// and transforms.  The line K = ND is its own partner: it stays real and
// carries the full amplitude, not the cosine of its phase.
template <class AmplitudeRule>
void fillAndTransform(Complex* CWORK, Integer NX, Integer ND, AmplitudeRule amp) {
  const auto cwork = [CWORK](Integer k) -> Complex& { return CWORK[k - 1]; };
  cwork(1) = {0.0f, 0.0f};
  Real AMP = 0.0f;
  for (Integer K = 2; K <= ND; ++K) {
    const Real PHI = PHNEXT();
    AMP = amp(K);
    const Real re = roundedScaledCos(AMP, PHI);
    const Real im = roundedScaledSin(AMP, PHI);
    cwork(K) = {re, im};
    cwork(NX + 2 - K) = {re, -im};
  }
  cwork(ND) = {AMP, 0.0f};
  {
    const UnitCall call{"FFT     "};
    FFT(CWORK, NX, 1);
  }
}

}  // namespace

void REALXY1(Real* TRACE1, Real* TRACE2, Complex* CWORK, Integer NX, Real& H, const Real* GWM, Integer ND,
             Real DOMEGA, Real YDIST, Real WKO, Real OMEGA0) {
  const auto gwm = [GWM](Integer k) { return static_cast<Extended>(GWM[k - 1]); };
  const auto cwork = [CWORK](Integer k) -> Complex& { return CWORK[k - 1]; };

  // H is stored as a Real; SCALE takes the unrounded quotient, which makes
  // it exactly DOMEGA/2 for the driver's grid.
  const Extended h = PI / ((ND - 1) * static_cast<Extended>(DOMEGA));
  H = static_cast<Real>(h);
  const Real SCALE = static_cast<Real>(PI / (NX * h));

  // Pass 1: the first trace.
  PHINIT();
  fillAndTransform(CWORK, NX, ND, [&](Integer K) {
    const Real arg = static_cast<Real>(gwm(K) * SCALE);
    return static_cast<Real>(checkedSqrt(arg));
  });
  for (Integer n = 1; n <= NX; ++n) TRACE1[n - 1] = cwork(n).re;

  // The coherence exponent at the next grid frequency.  OM is a running sum
  // rounded at every step, not (K-1)*DOMEGA, and the exponent takes the sum
  // before that rounding.
  const Real COHEXP = static_cast<Real>(-(WKO * static_cast<Extended>(YDIST)) / OMEGA0);
  Real OM = 0.0f;
  const auto nextExponent = [&]() {
    const Extended om = static_cast<Extended>(OM) + DOMEGA;
    const Real exponent = static_cast<Real>(om * COHEXP);
    OM = static_cast<Real>(om);
    return exponent;
  };

  // Pass 2: the part of the second trace coherent with the first, drawn
  // with the phases of pass 1; GAMMA from double precision where it decides.
  PHINIT();
  fillAndTransform(CWORK, NX, ND, [&](Integer K) {
    const Real x = nextExponent(); Real GAMMA = 0; if (!roundedExp(x, GAMMA)) GAMMA = static_cast<Real>(checkedExp(x));
    const Real arg = static_cast<Real>(gwm(K) * SCALE);
    return static_cast<Real>(checkedSqrt(arg) * GAMMA);
  });
  for (Integer n = 1; n <= NX; ++n) TRACE2[n - 1] = cwork(n).re;

  // Pass 3: the independent remainder, with the generator's next phases; GAMMA squared is of the unrounded exp.
  OM = 0.0f;
  fillAndTransform(CWORK, NX, ND, [&](Integer K) {
    const Real x = nextExponent(); Real arg = 0; const bool decided = roundedRemainder(GWM[K - 1], SCALE, x, arg);
    const Extended gamma = decided ? 0.0L : checkedExp(x);
    if (!decided) arg = static_cast<Real>(gwm(K) * SCALE * (1.0L - gamma * gamma));
    return static_cast<Real>(checkedSqrt(arg));
  });
  for (Integer n = 1; n <= NX; ++n) {
    TRACE2[n - 1] = static_cast<Real>(static_cast<Extended>(TRACE2[n - 1]) + cwork(n).re);
  }
}

}  // namespace niwelak
