#include "library/generate/road_class_selection.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "program/spectrum/road_classes.h"

namespace niwelak::generate {
namespace {

// The catalogues hold single-precision values of decimal figures; printing
// to seven digits and reading back recovers the figure itself, so a class
// code means the same coefficients whatever precision the tool works in.
double decimalFigure(float stored) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(stored));
  return std::strtod(text, nullptr);
}

}  // namespace

std::optional<RoadClass> catalogueClass(int code) {
  if (code >= 1 && code <= static_cast<int>(CATALOGUE_WE.size())) {
    const auto i = static_cast<std::size_t>(code - 1);
    return RoadClass{decimalFigure(CATALOGUE_WE[i]), decimalFigure(CATALOGUE_GWM0[i]), code,
                     "catalogue code " + std::to_string(code)};
  }
  if (code >= ISO_FIRST_CODE && code <= ISO_LAST_CODE) {
    const auto i = static_cast<std::size_t>(code - ISO_FIRST_CODE);
    return RoadClass{decimalFigure(ISO_WE), decimalFigure(ISO_GWM0[i]), code,
                     "catalogue code " + std::to_string(code)};
  }
  return std::nullopt;
}

std::optional<RoadClass> iso8608Class(char letter) {
  const char upper = (letter >= 'a' && letter <= 'h') ? static_cast<char>(letter - 'a' + 'A') : letter;
  if (upper < 'A' || upper > 'H') {
    return std::nullopt;
  }
  // ISO 8608 bounds Gd(n0) by 32, 128, 512, ... x 1e-6 m**3, a factor 4
  // from class to class; the open ends of A and H are closed the same way
  // (A from 8, H up to 524288), so the geometric means are 16, 64, 256, ...
  // x 1e-6 m**3.
  const int index = upper - 'A';
  const double gdN0 = 16.0e-6 * std::pow(4.0, index);
  return RoadClass{2.0, gwm0FromLevel(gdN0, 2.0), 0, std::string("ISO 8608 class ") + upper};
}

// Gd(n) dn = G(OMEGA) dOMEGA with OMEGA = 2 pi n, and the slope WE carries
// the level from OMEGA(n0) = 2 pi n0 to OMEGA0 = 1 rad/m.  Dividing first
// gives every ISO 8608 letter the GWM0 that Gd(n0) / (2 pi) * w * w gave it
// in earlier releases, to the last bit, so a seed keeps its road.
double gwm0FromLevel(double gdN0, double we) {
  constexpr double twoPi = 2.0 * std::numbers::pi;
  return gdN0 / twoPi * std::pow(twoPi * ISO_REFERENCE_FREQUENCY, we);
}

double levelFromGwm0(double gwm0, double we) {
  constexpr double twoPi = 2.0 * std::numbers::pi;
  return twoPi * gwm0 * std::pow(twoPi * ISO_REFERENCE_FREQUENCY, -we);
}

char iso8608ClassOf(double gdN0) {
  double limit = 32e-6;
  for (char c = 'A'; c < 'H'; ++c, limit *= 4) {
    if (gdN0 < limit) return c;
  }
  return 'H';
}

RoadClass explicitClass(double we, double gwm0) {
  char text[96];
  std::snprintf(text, sizeof text, "WE = %.7g, GWM0 = %.7g m**3/rad", we, gwm0);
  return RoadClass{we, gwm0, 0, text};
}

}  // namespace niwelak::generate
