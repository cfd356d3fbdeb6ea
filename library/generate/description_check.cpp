// checkRoadDescription, the public face of the composition's plan.  The
// file is compiled into the shared library's own objects too, which
// export it (the folders' static libraries keep theirs hidden).
#include "library/generate/road_composition.h"
#include "niwelak/error.h"
#include "niwelak/road_description.h"

namespace niwelak {

void checkRoadDescription(const RoadDescription& description) {
  const generate::CompositionOutcome outcome = generate::planComposition(description);
  if (!outcome.plan) throw Error(Error::Kind::InvalidArgument, outcome.error);
}

}  // namespace niwelak
