#include <fmt/core.h>

#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {

const niwelak::ResultsBlock* selectBlock(const niwelak::ResultsFile& file, int block, const std::string& path) {
  if (block < 1 || block > static_cast<int>(file.blocks.size())) {
    printMessage("{} holds {} block{}; there is no block {}", path, file.blocks.size(),
                 file.blocks.size() == 1 ? "" : "s", block);
    return nullptr;
  }
  return &file.blocks[static_cast<std::size_t>(block - 1)];
}

}  // namespace niwelak::tool
