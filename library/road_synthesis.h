#pragma once
// What niwelak::generate does (generate.cpp calls it): the options planned,
// the buffer allocated and every realization synthesised in place.
#include <functional>

#include "niwelak/road.h"
#include "niwelak/road_description.h"

namespace niwelak::library {

// `stopRequested` (may be empty) as niwelak::generate describes it.
Road synthesizeRoad(const GenerateOptions& options, const ProgressCallback& progress,
                    const std::function<bool()>& stopRequested);

// The road a description lays out (road_composition.cpp).
Road composeRoad(const RoadDescription& description, const ProgressCallback& progress,
                 const std::function<bool()>& stopRequested);

}  // namespace niwelak::library
