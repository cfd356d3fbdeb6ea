// The table of every road class and the deviation of generated roads.
#include <fmt/format.h>

#include <cmath>

#include "library/road_class_conversion.h"
#include "niwelak/error.h"
#include "niwelak/road_class.h"
#include "library/analysis/road_class_table.h"
#include "library/generate/generation_plan.h"
#include "library/generate/road_deviation.h"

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

// A band, step and filter a road can have.
void checkBand(const DeviationBand& band) {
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
}

}  // namespace

double roadDeviation(const RoadClass& roadClass, const DeviationBand& band) {
  checkBand(band);
  if (!std::isfinite(roadClass.we) || roadClass.we < generate::MIN_WE || roadClass.we > generate::MAX_WE) {
    throw invalid(fmt::format("WE must be between {:g} and {:g}, not {:g}", generate::MIN_WE, generate::MAX_WE,
                              roadClass.we));
  }
  if (!std::isfinite(roadClass.gwm0) || !(roadClass.gwm0 > 0.0)) {
    throw invalid(fmt::format("GWM0 must be a positive number of m**3/rad, not {:g}", roadClass.gwm0));
  }
  const double sigma = generate::roadDeviation(library::toInternal(roadClass), toInternal(band));
  if (!std::isfinite(sigma)) {
    throw invalid(fmt::format("the band WL = {:g} m to WU = {:g} m at step {:g} m gives WE = {:g} a variance beyond "
                              "the doubles: give a band of shorter waves",
                              band.waveLow, band.waveHigh, band.step, roadClass.we));
  }
  return sigma;
}

std::vector<RoadClassRow> roadClassTable(const DeviationBand& band) {
  checkBand(band);
  std::vector<RoadClassRow> rows;
  for (const tool::RoadClassRow& r : tool::roadClassTable(toInternal(band))) {
    // A band reaching towards infinite waves holds an unbounded variance
    // for slopes above 1: no standard deviation to show.
    if (!std::isfinite(r.sigma) || !std::isfinite(r.sigmaFiltered)) {
      throw invalid(fmt::format("the band WL = {:g} m to WU = {:g} m at step {:g} m gives class {} a variance beyond "
                                "the doubles: give a band of shorter waves",
                                band.waveLow, band.waveHigh, band.step, r.code));
    }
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
