#pragma once
// Road classes and generate's options, between the public types and the
// generator's own.
#include "library/formats/provenance.h"
#include "niwelak/road.h"
#include "niwelak/road_class.h"
#include "library/generate/generation_plan.h"
#include "library/generate/road_class_selection.h"

namespace niwelak::library {

inline RoadClass toPublic(const generate::RoadClass& c) { return RoadClass{c.we, c.gwm0, c.code, c.label}; }
inline generate::RoadClass toInternal(const RoadClass& c) { return generate::RoadClass{c.we, c.gwm0, c.code, c.label}; }

generate::GenerateOptions toInternal(const GenerateOptions& o);
GenerateOptions toPublic(const generate::GenerateOptions& o);

}  // namespace niwelak::library
