#pragma once
// A number as the generator's messages show it: ten significant digits,
// enough to tell the value the user gave from a bound it missed.
#include <cstdio>
#include <string>

namespace niwelak::generate {

inline std::string figure(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace niwelak::generate
