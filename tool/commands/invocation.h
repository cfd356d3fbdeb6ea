#pragma once
// The tool's version and its command line as it was run, kept by main for
// the provenance of every file a subcommand writes.
#include "tool/generate/invocation.h"

namespace niwelak::tool {

void recordInvocation(int argc, const char* const* argv);
const generate::Invocation& toolInvocation();

}  // namespace niwelak::tool
