#include "niwelak/error.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {

std::optional<niwelak::RoadFile> readInput(const std::string& path, const InputOptions* input) {
  niwelak::ReadOptions options;
  if (input) {
    if (const std::string why = readOptionsOf(*input, options); !why.empty()) {
      printMessage("{}", why);
      return std::nullopt;
    }
  }
  try {
    niwelak::RoadFile file = niwelak::readRoads(path, options);
    for (const std::string& note : file.notes) printMessage("note: {}", note);
    return file;
  } catch (const niwelak::Error& e) {
    printMessage(e.what());
    return std::nullopt;
  }
}

}  // namespace niwelak::tool
