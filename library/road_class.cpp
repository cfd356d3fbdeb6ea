#include "niwelak/road_class.h"

#include <fmt/format.h>

#include <cmath>

#include "niwelak/error.h"
#include "library/generate/road_class_selection.h"

namespace niwelak {
namespace {

Error invalid(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

}  // namespace

RoadClass catalogueClass(int code) {
  const auto found = generate::catalogueClass(code);
  if (!found) {
    throw invalid(fmt::format(
        "there is no road class code {}: the first catalogue has codes 1 to 19, the ISO catalogue 31 to 36", code));
  }
  return *found;
}

RoadClass iso8608Class(std::string_view letter) {
  const auto found = letter.size() == 1 ? generate::iso8608Class(letter[0]) : std::nullopt;
  if (!found) throw invalid(fmt::format("an ISO 8608 class is one letter, A to H, not '{}'", letter));
  return *found;
}

RoadClass levelClass(double gdN0, double we) {
  if (!std::isfinite(gdN0) || gdN0 <= 0.0) {
    throw invalid(fmt::format("the level Gd(n0) must be a positive number of m^3, not {}", gdN0));
  }
  if (!std::isfinite(we)) throw invalid(fmt::format("WE must be a finite number, not {}", we));
  return generate::explicitClass(we, generate::gwm0FromLevel(gdN0, we));
}

RoadClass explicitClass(double we, double gwm0) { return generate::explicitClass(we, gwm0); }

double gwm0FromLevel(double gdN0, double we) { return generate::gwm0FromLevel(gdN0, we); }
double levelFromGwm0(double gwm0, double we) { return generate::levelFromGwm0(gwm0, we); }

RoadClass chooseRoadClass(const RoadClassChoice& a, const RoadClassNames& n) {
  const bool coefficients = a.we || a.gwm0 || a.level;
  const std::string listed = n.codeList.empty() ? "" : " (" + n.codeList + " lists them)";
  if (a.code && a.letter) {
    throw invalid(fmt::format("{} and {} both name the road class: give one of them", n.code, n.letter));
  }
  if ((a.code || a.letter) && coefficients) {
    throw invalid(fmt::format("{} names the road class with its own WE and level: give {}, {} or {} only without it",
                              a.code ? n.code : n.letter, n.we, n.gwm0, n.level));
  }
  if (a.gwm0 && a.level) {
    throw invalid(fmt::format("{} and {} both give the level (per angular frequency at 1 rad/m, and per spatial "
                              "frequency at 0.1 cycles/m): give one of them",
                              n.gwm0, n.level));
  }
  if (a.code) {
    const auto selected = generate::catalogueClass(*a.code);
    if (!selected) {
      throw invalid(fmt::format("there is no road class code {}: the first catalogue has codes 1 to 19, the ISO "
                                "catalogue 31 to 36{}",
                                *a.code, listed));
    }
    return *selected;
  }
  if (a.letter) {
    const auto selected = a.letter->size() == 1 ? generate::iso8608Class((*a.letter)[0]) : std::nullopt;
    if (!selected) throw invalid(fmt::format("{} takes one letter, A to H, not '{}'", n.letter, *a.letter));
    return *selected;
  }
  if (a.level) {
    if (!std::isfinite(*a.level) || *a.level <= 0.0) {
      throw invalid(fmt::format("{} must be a positive number of m^3, not {}", n.level, *a.level));
    }
    // ISO 8608 draws its classes with waviness 2.
    const double we = a.we ? *a.we : 2.0;
    if (!std::isfinite(we)) throw invalid(fmt::format("WE must be a finite number, not {}", we));
    return generate::explicitClass(we, generate::gwm0FromLevel(*a.level, we));
  }
  if (a.gwm0 && !a.we) {
    throw invalid(fmt::format("{} needs {}{} as well: the level at 1 rad/m and the slope make the PSD", n.gwm0, n.we,
                              n.weAlias.empty() ? "" : " (" + n.weAlias + ")"));
  }
  if (a.we && !a.gwm0) {
    throw invalid(fmt::format("{} needs a level as well: {} (per angular frequency at 1 rad/m) or {} (Gd(n0) at 0.1 "
                              "cycles/m)",
                              n.we, n.gwm0, n.level));
  }
  if (a.we && a.gwm0) return generate::explicitClass(*a.we, *a.gwm0);
  throw invalid(fmt::format("name the road class: {} CODE, {} LETTER, {} GD (with {} WE, or waviness 2), or {} WE "
                            "with {} GWM0{}",
                            n.code, n.letter, n.level, n.we, n.we, n.gwm0, n.codeList.empty() ? "" : "; " + n.codeList + " lists the codes and classes"));
}

}  // namespace niwelak
