// Every subcommand that writes a text hands it over here, so that every
// output path is treated alike (niwelak/files.h).
#include "niwelak/error.h"
#include "niwelak/files.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {

int writeOutput(const std::string& output, const std::string& text) {
  try {
    niwelak::writeText(output, text);
  } catch (const niwelak::Error& e) {
    printMessage(e.what());
    return EXIT_BAD_INPUT;
  }
  return EXIT_OK;
}

}  // namespace niwelak::tool
