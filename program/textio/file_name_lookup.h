#pragma once
// Every file name the program opens is first looked up as the name of an
// environment variable, so a user can place the file elsewhere without a
// change to the program.
#include <string>

namespace niwelak {

// An exact match of the variable name wins; otherwise the first variable, in
// the order of the environment, whose name matches ignoring letter case and
// trailing blanks.  Its value, leading blanks skipped, is the path; without
// a match the name itself.
std::string resolveFilePath(const std::string& name, char** environment);

}  // namespace niwelak
