#pragma once
// Where keyboard records come from.  A record is one line without its line
// terminator (CR LF, or a bare LF).
#include <string>

namespace niwelak {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Reads the next record into `line`.  Returns 0, or the error number:
  // -1 end of input at the start of a line (or Ctrl-Z as its first byte),
  // 3023 end of input inside a line, 3024 a line longer than the maximum
  // record length.
  virtual int nextLine(std::string& line) = 0;
};

}  // namespace niwelak
