#include "program/synthesis/phase_generator.h"

#include "program/textio/checked_math.h"

namespace niwelak {
namespace {

constexpr Real SEED = 0.12345679f;  // 0x3DFCD6EA
constexpr Real MULT = 3125.0f;
constexpr Real TWOPI = 6.28318548f;   // 0x40C90FDB
constexpr Real MINUSPI = -3.14159274f;  // 0xC0490FDB

// The state must stay single precision: a wider state walks a different
// sequence, and stored results depend on this one.
Real U = SEED;

}  // namespace

void PHINIT() { U = SEED; }

Real PHNEXT() {
  // A float times 3125 needs at most 36 significant bits, so the extended product is exact; the whole part
  // is taken of that exact product (from U's bits; the checked trunc for no number) and subtracted from the
  // product rounded to a Real.  The difference is exact.
  const Extended P = static_cast<Extended>(U) * MULT; Extended whole = 0;
  U = static_cast<Real>(static_cast<Real>(P) - (wholePartOfProduct(U, whole) ? whole : checkedTrunc(P)));
  // One rounding at the end: rounding U*2pi first changes the last bit of
  // about half of the phases.
  return static_cast<Real>(static_cast<Extended>(U) * TWOPI + static_cast<Extended>(MINUSPI));
}

Real phaseState() { return U; }

}  // namespace niwelak
