#pragma once
// The results file NIWZBIOR.WYN: created new at start, one block per pass.
#include "program/textio/numbers.h"

namespace niwelak {

inline constexpr Integer RESULTS_UNIT = 10;
inline constexpr const char* RESULTS_FILE_NAME = "NIWZBIOR.WYN";

// Creates the file; an existing one stops the program (2013), as does a
// file the system refuses to create (3012).
void openResultsFile();

}  // namespace niwelak
