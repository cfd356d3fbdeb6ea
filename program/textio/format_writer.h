#pragma once
// One formatted write statement: FormatWriter::begin, one put per item,
// FormatWriter::end.  Any error of the format text, of an item's type or of
// the output ends the program with the statement report.
#include <string_view>

#include "program/textio/format_control.h"
#include "program/textio/numbers.h"

namespace niwelak {

class FormatWriter {
 public:
  void begin(Integer unit, Integer statement, std::string_view format);
  void putInteger(Integer value);
  void putReal(Real value);
  void end();

 private:
  void check(int error) const;

  Integer statement_ = 0;
  // Statements never overlap, so they all run on one format control whose
  // record buffer is made once, not at every statement.
  FormatControl* control_ = nullptr;
};

}  // namespace niwelak
