#include "tool/commands/invocation.h"

namespace niwelak::tool {
namespace {

niwelak::Invocation& invocation() {
  static niwelak::Invocation recorded{NIWELAK_VERSION, {}};
  return recorded;
}

}  // namespace

void recordInvocation(int argc, const char* const* argv) {
  invocation().words.assign(argv, argv + argc);
}

const niwelak::Invocation& toolInvocation() { return invocation(); }

}  // namespace niwelak::tool
