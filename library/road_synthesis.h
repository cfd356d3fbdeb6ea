#pragma once
// What niwelak::generate does (generate.cpp calls it): the options planned,
// the buffer allocated and every realization synthesised in place.
#include "niwelak/road.h"

namespace niwelak::library {

Road synthesizeRoad(const GenerateOptions& options, const ProgressCallback& progress);

}  // namespace niwelak::library
