#pragma once
// How the tool was run, for the files it writes: its version and its
// command line, word by word as the program received it.
#include <string>
#include <vector>

namespace niwelak::generate {

struct Invocation {
  std::string version;             // "1.0"
  std::vector<std::string> words;  // argv, from the program's name on
};

}  // namespace niwelak::generate
