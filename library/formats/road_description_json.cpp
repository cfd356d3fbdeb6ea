// TEMPORARY STUB, replaced by the description's JSON writer and readers
// when they are merged: it stands in for roadDescriptionJson so that the
// provenance of a composed road can be written meanwhile.  Its text is
// not a description that reads back.
#include <string>

#include "niwelak/road_description.h"

namespace niwelak {

std::string roadDescriptionJson(const RoadDescription& description) {
  return "{\"stub\": \"temporary\", \"sections\": " + std::to_string(description.sections.size()) +
         ", \"events\": " + std::to_string(description.events.size()) + "}";
}

}  // namespace niwelak
