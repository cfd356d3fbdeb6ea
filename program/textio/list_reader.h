#pragma once
// Free-form reading of one read statement: values separated by blanks, tabs,
// commas or line ends, null values, repeat counts "r*value" and "r*", and the
// slash that ends the statement early.  Pure of any stop: every function
// returns 0 or an error number, which the statement layer reports.
#include <cstddef>
#include <string>
#include <string_view>

#include "program/textio/line_source.h"
#include "program/textio/numbers.h"

namespace niwelak {

class ListReader {
 public:
  explicit ListReader(LineSource& source) : source_(source) {}

  // Starts a statement on a new line (what was left of the previous line is
  // never used).  Returns 0 or the line source's error number.
  int begin();
  // Finds the next value (or null value) for the item and, for a value,
  // converts and stores it.  A null value or a slash leaves the item as it was.
  int getInteger(Integer& item);
  int getReal(Real& item);
  // Ends the statement; the rest of the current line is discarded.
  void end();

 private:
  // Finds what the next item gets.  On success `hasValue` tells whether a
  // value was found (its characters in `text`) or the item keeps its own.
  int nextValue(std::string_view& text, bool& hasValue);
  // Skips blanks, tabs and line ends up to the next significant character.
  int skipToSignificant();
  // Takes the value (with its repeat count, if any) that starts at pos_.
  int takeValue(std::string_view& text, bool& hasValue);
  bool atLineEnd() const { return pos_ >= line_.size(); }

  LineSource& source_;
  std::string line_;
  std::size_t pos_ = 0;
  // Items still to serve from "r*value" (or null values from "r*").
  Integer repeatLeft_ = 0;
  bool repeatNull_ = false;
  std::string repeatText_;
  bool first_ = true;
  bool stopped_ = false;
};

}  // namespace niwelak
