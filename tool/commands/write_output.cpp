// Every subcommand that writes a text hands it over here, so that every
// output path is treated alike (see output_file.h).
#include <fmt/core.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"
#include "tool/generate/output_file.h"

namespace niwelak::tool {

int writeOutput(const std::string& output, const std::string& text) {
  generate::OutputFile file(output);
  if (file.stream() == nullptr) {
    printMessage(file.error());
    return EXIT_BAD_INPUT;
  }
  std::string failure;
  if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
    failure = fmt::format("cannot write {}: {}", output, std::strerror(errno));
  } else {
    failure = file.commit();
  }
  if (!failure.empty()) {
    printMessage("{}; {}", failure, file.unfinishedNote());
    return EXIT_BAD_INPUT;
  }
  return EXIT_OK;
}

}  // namespace niwelak::tool
