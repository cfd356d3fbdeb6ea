#pragma once
// The answers of one typical pass: statistical input, tyre filter with
// SLA = 0.1, default grid and band, class 6 of the first catalogue, WKO
// kept, no spectrum display, no listing, and 1 to finish.
#include <string>
#include <vector>

namespace niwelak::e2e {

inline std::vector<std::string> typicalPassAnswers() {
  return {"0", "1", "1", "0.1", "1", "0", "0", "1", "6", "0", "0", "0", "1"};
}

}  // namespace niwelak::e2e
