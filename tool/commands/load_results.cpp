#include <fmt/core.h>

#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {

std::optional<ResultsFile> loadResults(const std::string& path) {
  ResultsFile file = readResultsFileAt(path);
  if (file.error) {
    if (file.error->line == 0) {
      printMessage("{}: {}", path, file.error->message);
    } else {
      printMessage("{}:{}: {}", path, file.error->line, file.error->message);
    }
    return std::nullopt;
  }
  return file;
}

const ResultsBlock* selectBlock(const ResultsFile& file, int block, const std::string& path) {
  if (block < 1 || block > static_cast<int>(file.blocks.size())) {
    printMessage("{} holds {} block{}; there is no block {}", path, file.blocks.size(),
                 file.blocks.size() == 1 ? "" : "s", block);
    return nullptr;
  }
  return &file.blocks[static_cast<std::size_t>(block - 1)];
}

}  // namespace niwelak::tool
