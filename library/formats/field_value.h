#pragma once
// One number as it stands in the results file: its value, or the reason it
// has none, with where it stands and how precisely the printed digits give it.
#include <string>
#include <string_view>

#include "library/formats/record_template.h"

namespace niwelak::tool {

// What a field holds.  A value too wide for its field is printed as
// asterisks, infinities and NaN as "+", "-" or "?" all over: the reader keeps
// that fact and never guesses a number for it.
enum class FieldState { Number, Asterisks, PlusInfinity, MinusInfinity, NotANumber };

struct FieldValue {
  double value = 0.0;
  FieldState state = FieldState::Number;
  // The largest distance between the printed value and the number the
  // program held: half a unit of the last significant digit shown.  At most
  // nine significant digits of a single-precision number are ever shown;
  // positions after the ninth print 0 and add no precision.  Zero for
  // integers and for an exponent field holding exact zero.
  double halfUnit = 0.0;
  int line = 0;    // 1-based line of the file
  int column = 0;  // 1-based first column
  int width = 0;

  bool known() const { return state == FieldState::Number; }
  int asInteger() const { return static_cast<int>(value); }
};

// Why a field's text is not a number of its type: empty when it is one.
struct FieldParse {
  FieldValue field;
  std::string error;
};

// Reads the w characters of one field; `line` and `slot.column` only label it.
FieldParse parseField(std::string_view text, const FieldSlot& slot, int line);

// A short English name for a state that carries no number.
std::string_view describeState(FieldState state);

}  // namespace niwelak::tool
