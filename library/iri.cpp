#include "niwelak/iri.h"

#include <utility>

#include "library/spectrum_analysis.h"
#include "niwelak/error.h"
#include "library/analysis/iri.h"

namespace niwelak {

IriResult iri(std::span<const double> heights, double step, double x0, double segmentLength, const QuarterCar& car) {
  library::requireFinite(heights);  // heights counted as the caller's index counts them, as by the other analyses
  std::string why;
  auto r = internal::roughnessIndex(heights, step, x0, segmentLength, why, car);
  if (!r) throw Error(Error::Kind::InvalidArgument, why);
  return std::move(*r);
}

}  // namespace niwelak
