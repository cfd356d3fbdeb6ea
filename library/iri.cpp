#include "niwelak/iri.h"

#include "library/spectrum_analysis.h"
#include "niwelak/error.h"
#include "library/analysis/iri.h"

namespace niwelak {
namespace {

IriSection toPublic(const tool::IriSection& s) { return IriSection{s.from, s.to, s.steps, s.iri}; }

}  // namespace

IriResult iri(std::span<const double> heights, double step, double x0, double segmentLength, const QuarterCar& car) {
  library::requireFinite(heights);  // heights counted as the caller's index counts them, as by the other analyses
  std::string why;
  const auto r = tool::roughnessIndex(heights, step, x0, segmentLength, why,
                                      tool::QuarterCar{car.k1, car.k2, car.mu, car.c, car.speed});
  if (!r) throw Error(Error::Kind::InvalidArgument, why);
  IriResult out;
  out.whole = toPublic(r->whole);
  for (const tool::IriSection& s : r->segments) out.segments.push_back(toPublic(s));
  out.smoothed = r->smoothed;
  return out;
}

}  // namespace niwelak
