#pragma once
// What the tool says when an allocation fails, in place of the bare
// "std::bad_alloc": how much the failed request asked for (when it went
// through operator new) and how much memory the tool may take.
#include <string>

namespace niwelak::tool {

// "not enough memory: ..." with the figures, for a command that failed
// with std::bad_alloc.
std::string memoryShortageMessage(const std::string& command);

}  // namespace niwelak::tool
