// Every subcommand that writes a text hands it over here, so a file named on
// the command line appears only when it is complete.
#include <fmt/core.h>

#include <cstdio>

#include "tool/commands/commands.h"
#include "tool/generate/atomic_output_file.h"

namespace niwelak::tool {

int writeOutput(const std::string& output, const std::string& text) {
  if (output.empty() || output == "-") {
    fmt::print("{}", text);
    return EXIT_OK;
  }
  generate::AtomicOutputFile file(output);
  if (file.stream() == nullptr) {
    fmt::print(stderr, "niwelak-tool: cannot write {}: {}\n", output, file.error());
    return EXIT_BAD_INPUT;
  }
  std::fwrite(text.data(), 1, text.size(), file.stream());
  if (const std::string failure = file.commit(); !failure.empty()) {
    fmt::print(stderr, "niwelak-tool: cannot write {}: {}\n", output, failure);
    return EXIT_BAD_INPUT;
  }
  return EXIT_OK;
}

}  // namespace niwelak::tool
