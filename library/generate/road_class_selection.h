#pragma once
// Ways of naming the spectrum of a road: a code of the program's two
// catalogues, a letter of the ISO 8608 classification, or the two
// coefficients themselves.  They make the public RoadClass; these are the
// lookups without the public functions' errors, for callers that know the
// name exists or say themselves why it does not.
#include <optional>
#include <string>

#include "niwelak/road_class.h"

namespace niwelak::generate {

// Codes 1 to 19 of the first catalogue and 31 to 36 of the ISO catalogue.
std::optional<RoadClass> catalogueClass(int code);

// Letters A to H (either case).  The level is the geometric mean of the
// class limits of Gd(n0) at n0 = 0.1 cycles/m, with WE = 2 (see the .cpp).
std::optional<RoadClass> iso8608Class(char letter);

RoadClass explicitClass(double we, double gwm0);

// The same power law named by its level per spatial frequency: for
// G(OMEGA) = GWM0 (OMEGA / OMEGA0)^-WE per angular frequency and
// Gd(n) = 2 pi G(2 pi n) per spatial frequency,
//   GWM0 = Gd(n0) (2 pi n0)^WE / (2 pi),  n0 = ISO_REFERENCE_FREQUENCY = 0.1 cycles/m,
//   OMEGA0 = 1 rad/m.
double gwm0FromLevel(double gdN0, double we);
double levelFromGwm0(double gwm0, double we);

// The ISO 8608 class of a level Gd(n0) [m^3]: its limits are 32, 128,
// 512 ... x 1e-6 m^3, a factor of four apart; 'A' below the first, 'H'
// from the last on.
char iso8608ClassOf(double gdN0);

}  // namespace niwelak::generate
