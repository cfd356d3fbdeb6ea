#pragma once
// Where the events of a road description (road_description.h) lie along
// the road; their heights are niwelak::eventHeight.
#include "niwelak/road_description.h"

namespace niwelak::generate {

// x where the event ends [m]: at + its extent along the road; a step
// holds to the end of the road, infinity.
double eventEnd(const RoadEvent& event);

// The shape an event is drawn with: its own for Shape::Default.
RoadEvent::Shape eventShape(const RoadEvent& event);

// The kind's and shape's names, as the descriptions spell them.
const char* eventKindName(RoadEvent::Kind kind);
const char* eventShapeName(RoadEvent::Shape shape);

}  // namespace niwelak::generate
