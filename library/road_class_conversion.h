#pragma once
// Road classes, between the public type and the generator's own.
#include "library/provenance_conversion.h"
#include "niwelak/road_class.h"
#include "library/generate/generation_plan.h"
#include "library/generate/road_class_selection.h"

namespace niwelak::library {

inline RoadClass toPublic(const generate::RoadClass& c) { return RoadClass{c.we, c.gwm0, c.code, c.label}; }
inline generate::RoadClass toInternal(const RoadClass& c) { return generate::RoadClass{c.we, c.gwm0, c.code, c.label}; }

}  // namespace niwelak::library
