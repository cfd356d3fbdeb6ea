#pragma once
// The checks of a description's events: the message, in the user's words,
// for the first event that cannot be made on a road `length` metres long
// at `step`, or nothing.
#include <string>
#include <vector>

#include "niwelak/road_description.h"

namespace niwelak::generate {

std::string checkEvents(const std::vector<RoadEvent>& events, double length, double step);

}  // namespace niwelak::generate
