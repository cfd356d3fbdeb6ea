#include "niwelak/provenance.h"

namespace niwelak {

// The project's version, which the build gives the library.
std::string libraryVersion() { return NIWELAK_LIBRARY_VERSION; }

}  // namespace niwelak
