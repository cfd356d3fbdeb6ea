#pragma once
// How the tool was run, for the files it writes: the public Invocation
// (its version and its command line, word by word as the program received
// it), under the name the generator's options use.
#include "niwelak/provenance.h"

namespace niwelak::generate {

using niwelak::Invocation;

}  // namespace niwelak::generate
