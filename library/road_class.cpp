#include "niwelak/road_class.h"

#include <fmt/format.h>

#include <cmath>

#include "niwelak/error.h"
#include "library/road_class_conversion.h"
#include "tool/analysis/road_class_table.h"
#include "tool/generate/road_class_selection.h"
#include "tool/generate/road_deviation.h"

namespace niwelak {
namespace {

Error invalid(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

generate::DeviationBand toInternal(const DeviationBand& b) {
  return generate::DeviationBand{b.step, b.waveLow, b.waveHigh, b.tyreHalfLength};
}

RoadClassRow::Source toPublic(tool::RoadClassRow::Source s) {
  switch (s) {
    case tool::RoadClassRow::Source::FirstCatalogue: return RoadClassRow::Source::FirstCatalogue;
    case tool::RoadClassRow::Source::IsoCatalogue: return RoadClassRow::Source::IsoCatalogue;
    case tool::RoadClassRow::Source::Iso8608Letter: return RoadClassRow::Source::Iso8608Letter;
  }
  return RoadClassRow::Source::FirstCatalogue;
}

tool::RoadClassRow::Source toInternal(RoadClassRow::Source s) {
  switch (s) {
    case RoadClassRow::Source::FirstCatalogue: return tool::RoadClassRow::Source::FirstCatalogue;
    case RoadClassRow::Source::IsoCatalogue: return tool::RoadClassRow::Source::IsoCatalogue;
    case RoadClassRow::Source::Iso8608Letter: return tool::RoadClassRow::Source::Iso8608Letter;
  }
  return tool::RoadClassRow::Source::FirstCatalogue;
}

std::vector<tool::RoadClassRow> toInternal(const std::vector<RoadClassRow>& rows) {
  std::vector<tool::RoadClassRow> out;
  for (const RoadClassRow& r : rows) {
    out.push_back({toInternal(r.source), r.code, r.polish, r.roadType, r.condition, r.we, r.gwm0, r.gdN0, r.isoClass,
                   r.sigma, r.sigmaFiltered});
  }
  return out;
}

}  // namespace

RoadClass catalogueClass(int code) {
  const auto found = generate::catalogueClass(code);
  if (!found) {
    throw invalid(fmt::format(
        "there is no road class code {}: the first catalogue has codes 1 to 19, the ISO catalogue 31 to 36", code));
  }
  return library::toPublic(*found);
}

RoadClass iso8608Class(std::string_view letter) {
  const auto found = letter.size() == 1 ? generate::iso8608Class(letter[0]) : std::nullopt;
  if (!found) throw invalid(fmt::format("an ISO 8608 class is one letter, A to H, not '{}'", letter));
  return library::toPublic(*found);
}

RoadClass levelClass(double gdN0, double we) {
  if (!std::isfinite(gdN0) || gdN0 <= 0.0) {
    throw invalid(fmt::format("the level Gd(n0) must be a positive number of m^3, not {}", gdN0));
  }
  if (!std::isfinite(we)) throw invalid(fmt::format("WE must be a finite number, not {}", we));
  return library::toPublic(generate::explicitClass(we, generate::gwm0FromLevel(gdN0, we)));
}

RoadClass explicitClass(double we, double gwm0) { return library::toPublic(generate::explicitClass(we, gwm0)); }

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
    return library::toPublic(*selected);
  }
  if (a.letter) {
    const auto selected = a.letter->size() == 1 ? generate::iso8608Class((*a.letter)[0]) : std::nullopt;
    if (!selected) throw invalid(fmt::format("{} takes one letter, A to H, not '{}'", n.letter, *a.letter));
    return library::toPublic(*selected);
  }
  if (a.level) {
    if (!std::isfinite(*a.level) || *a.level <= 0.0) {
      throw invalid(fmt::format("{} must be a positive number of m^3, not {}", n.level, *a.level));
    }
    // ISO 8608 draws its classes with waviness 2.
    const double we = a.we ? *a.we : 2.0;
    if (!std::isfinite(we)) throw invalid(fmt::format("WE must be a finite number, not {}", we));
    return library::toPublic(generate::explicitClass(we, generate::gwm0FromLevel(*a.level, we)));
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
  if (a.we && a.gwm0) return library::toPublic(generate::explicitClass(*a.we, *a.gwm0));
  throw invalid(fmt::format("name the road class: {} CODE, {} LETTER, {} GD (with {} WE, or waviness 2), or {} WE "
                            "with {} GWM0{}",
                            n.code, n.letter, n.level, n.we, n.we, n.gwm0, n.codeList.empty() ? "" : "; " + n.codeList + " lists the codes and classes"));
}

double roadDeviation(const RoadClass& roadClass, const DeviationBand& band) {
  return generate::roadDeviation(library::toInternal(roadClass), toInternal(band));
}

std::vector<RoadClassRow> roadClassTable(const DeviationBand& band) {
  if (!std::isfinite(band.waveLow) || !std::isfinite(band.waveHigh) || !(band.waveLow > 0.0) ||
      !(band.waveHigh > band.waveLow)) {
    throw invalid(fmt::format("the band needs 0 < WL < WU, not WL = {:g}, WU = {:g}", band.waveLow, band.waveHigh));
  }
  if (!std::isfinite(band.step) || !(band.step > 0.0)) {
    throw invalid(fmt::format("the step must be a positive number of metres, not {:g}", band.step));
  }
  if (!(2.0 * band.step < band.waveHigh)) {
    throw invalid(fmt::format("a road of step {:g} m holds no wave of the band: the shortest it holds is {:g} m, "
                              "longer than WU = {:g} m",
                              band.step, 2.0 * band.step, band.waveHigh));
  }
  if (!std::isfinite(band.tyreHalfLength) || band.tyreHalfLength < 0.0) {
    throw invalid(fmt::format("the tyre half-length SLA must be zero or positive, not {:g}", band.tyreHalfLength));
  }
  std::vector<RoadClassRow> rows;
  for (const tool::RoadClassRow& r : tool::roadClassTable(toInternal(band))) {
    rows.push_back({toPublic(r.source), r.code, r.polish, r.roadType, r.condition, r.we, r.gwm0, r.gdN0, r.isoClass,
                    r.sigma, r.sigmaFiltered});
  }
  return rows;
}

std::string roadClassText(const std::vector<RoadClassRow>& rows, const DeviationBand& band) {
  return tool::roadClassText(toInternal(rows), toInternal(band));
}

std::string roadClassCsv(const std::vector<RoadClassRow>& rows) { return tool::roadClassCsv(toInternal(rows)); }

}  // namespace niwelak
