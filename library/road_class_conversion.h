#pragma once
// Generate's options, between the public type and the
// generator's own.
#include "library/provenance_conversion.h"
#include "niwelak/road.h"
#include "niwelak/road_class.h"
#include "library/generate/generation_plan.h"
#include "library/generate/road_class_selection.h"

namespace niwelak::library {

generate::GenerateOptions toInternal(const GenerateOptions& o);
GenerateOptions toPublic(const generate::GenerateOptions& o);

}  // namespace niwelak::library
