/*
 * Joins the arguments into one line and scans it by character, so a switch split over two
 * arguments, /R and 512, reads like /R512.
 */
#include "program/textio/record_length_switch.h"

#include <string>

namespace niwelak {

int parseRecordLengthSwitch(int argc, const char* const* argv, int& length) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  for (std::size_t at = 0; (at = line.find_first_of("/", at)) != std::string::npos; ++at) {
    if (at + 1 >= line.size() || (line[at + 1] != 'R' && line[at + 1] != 'r')) continue;
    std::size_t i = at + 2;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || line[i] < '0' || line[i] > '9') continue;
    long long n = 0;
    bool tooLarge = false;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      n = n * 10 + (line[i] - '0');
      // Clamping keeps n * 10 + 9 inside 64 bits however many digits follow; the flag makes
      // 4294967296 return 3070 rather than 3088.
      if (n > 0x7fffffffLL) {
        tooLarge = true;
        n = 0x7fffffffLL;
      }
    }
    if (tooLarge || n == 0) return 3070;
    if (n >= 65528) return 3088;
    length = static_cast<int>(n);
    return 0;
  }
  return 0;
}

}  // namespace niwelak
