#include <fmt/core.h>

#include "tool/commands/commands.h"

namespace niwelak::tool {

std::optional<ResultsFile> loadResults(const std::string& path) {
  ResultsFile file = readResultsFileAt(path);
  if (file.error) {
    if (file.error->line == 0) {
      fmt::print(stderr, "niwelak-tool: {}\n", file.error->message);
    } else {
      fmt::print(stderr, "niwelak-tool: {}:{}: {}\n", path, file.error->line, file.error->message);
    }
    return std::nullopt;
  }
  return file;
}

const ResultsBlock* selectBlock(const ResultsFile& file, int block, const std::string& path) {
  if (block < 1 || block > static_cast<int>(file.blocks.size())) {
    fmt::print(stderr, "niwelak-tool: {} holds {} block{}; there is no block {}\n", path, file.blocks.size(),
               file.blocks.size() == 1 ? "" : "s", block);
    return nullptr;
  }
  return &file.blocks[static_cast<std::size_t>(block - 1)];
}

}  // namespace niwelak::tool
