#pragma once
// The chain of program units that are running, innermost last, for the
// traceback lines of reports.  The main routine is always at the bottom.
#include <cstddef>

namespace niwelak {

struct UnitFrame {
  const char* name8;      // eight characters, blank padded
  unsigned callLocation;  // where in the caller this unit was called
};

void enterUnit(const char* name8, unsigned callLocation);
void leaveUnit();
std::size_t unitDepth();
const UnitFrame& unitFrame(std::size_t index);  // 0 is the main routine

}  // namespace niwelak
