#include "synthesis/phase_generator.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "textio/checked_math.h"

namespace niwelak {
namespace {

constexpr Real SEED = 0.12345679f;  // 0x3DFCD6EA
constexpr Real MULT = 3125.0f;
constexpr Real TWOPI = 6.28318548f;   // 0x40C90FDB
constexpr Real MINUSPI = -3.14159274f;  // 0xC0490FDB

// The state must stay single precision: a wider state walks a different
// sequence, and stored results depend on this one.
Real U = SEED;

// The sine and cosine of the phases met so far.  The generator walks a
// cycle of 256 phases, so a few hundred entries hold every one of them.
struct RememberedPhase {
  std::uint32_t bits = 0;
  bool known = false;
  PhaseTrig trig{};
};
constexpr std::size_t SLOTS = 1024;
constexpr std::size_t PROBES = 8;
std::array<RememberedPhase, SLOTS> remembered;

}  // namespace

void PHINIT() { U = SEED; }

Real PHNEXT() {
  // A float times 3125 needs at most 36 significant bits, so the extended
  // product is exact; the whole part is taken of that exact product and
  // subtracted from the product rounded to a Real.  The difference is exact.
  const Extended P = static_cast<Extended>(U) * MULT;
  U = static_cast<Real>(static_cast<Real>(P) - checkedTrunc(P));
  // One rounding at the end: rounding U*2pi first changes the last bit of
  // about half of the phases.
  return static_cast<Real>(static_cast<Extended>(U) * TWOPI + static_cast<Extended>(MINUSPI));
}

Real phaseState() { return U; }

PhaseTrig phaseSineCosine(Real PHI) {
  const auto bits = std::bit_cast<std::uint32_t>(PHI);
  const std::size_t home = static_cast<std::size_t>((bits * 0x9E3779B1u) >> 22);
  RememberedPhase* free = nullptr;
  for (std::size_t probe = 0; probe < PROBES; ++probe) {
    RememberedPhase& slot = remembered[(home + probe) % SLOTS];
    if (!slot.known) {
      free = &slot;
      break;
    }
    if (slot.bits == bits) return slot.trig;
  }
  const PhaseTrig trig{checkedSin(PHI), checkedCos(PHI)};
  if (free != nullptr) *free = RememberedPhase{bits, true, trig};
  return trig;
}

}  // namespace niwelak
