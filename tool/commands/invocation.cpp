/*
 * Keeps one record for the whole process, built on first use; recordInvocation replaces its words
 * and toolInvocation lends it out by reference.
 */
#include "tool/commands/invocation.h"

namespace niwelak::tool {
namespace {

generate::Invocation& invocation() {
  static generate::Invocation recorded{NIWELAK_VERSION, {}};
  return recorded;
}

}  // namespace

void recordInvocation(int argc, const char* const* argv) {
  invocation().words.assign(argv, argv + argc);
}

const generate::Invocation& toolInvocation() { return invocation(); }

}  // namespace niwelak::tool
