#include "niwelak/error.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {

std::optional<niwelak::RoadFile> readInput(const std::string& path) {
  try {
    return niwelak::readRoads(path);
  } catch (const niwelak::Error& e) {
    printMessage(e.what());
    return std::nullopt;
  }
}

}  // namespace niwelak::tool
