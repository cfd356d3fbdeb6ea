#pragma once
// One number as it stands in the results file is the public Field: its
// value, or the reason it has none, with where it stands and how precisely
// the printed digits give it.  At most nine significant digits of a
// single-precision number are ever shown; positions after the ninth print 0
// and add no precision, so halfUnit is at most half a unit of the ninth.
// It is zero for integers and for an exponent field holding exact zero.
#include <string>
#include <string_view>

#include "library/formats/record_template.h"
#include "niwelak/results.h"

namespace niwelak::internal {

using niwelak::FieldState;
using FieldValue = niwelak::Field;

// Why a field's text is not a number of its type: empty when it is one.
struct FieldParse {
  FieldValue field;
  std::string error;
};

// Reads the w characters of one field; `line` and `slot.column` only label it.
FieldParse parseField(std::string_view text, const FieldSlot& slot, int line);

// A short English name for a state that carries no number: niwelak::describeState,
// under its own name so that a call with a public FieldState finds one function.
std::string_view stateDescription(FieldState state);

}  // namespace niwelak::internal
