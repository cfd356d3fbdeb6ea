#include <fmt/core.h>

#include <filesystem>

#include "tool/analysis/profile_export.h"
#include "tool/commands/commands.h"

namespace niwelak::tool {

int runExport(const std::string& path, int block, const std::string& format, bool doublePrecision,
              const std::string& output) {
  const auto file = loadResults(path);
  if (!file) return EXIT_BAD_INPUT;
  const ResultsBlock* b = selectBlock(*file, block, path);
  if (!b) return EXIT_BAD_INPUT;
  std::string text;
  try {
    text = format == "crg"
               ? profileCrg(*b, block, doublePrecision, std::filesystem::path(path).filename().string())
               : profileCsv(*b);
  } catch (const std::invalid_argument& e) {
    fmt::print(stderr, "niwelak-tool: {}: block {}: {}\n", path, block, e.what());
    return EXIT_BAD_INPUT;
  }
  for (const UnreadableField& u : file->unreadable) {
    if (u.line >= b->firstLine && u.line <= b->lastLine && u.name.rfind("X(", 0) == 0) {
      fmt::print(stderr, "niwelak-tool: {}:{}: {} is {}; written as a missing value\n", path, u.line, u.name,
                 describeState(u.state));
    }
  }
  return writeOutput(output, text);
}

}  // namespace niwelak::tool
