#pragma once
// The records that one output statement of the results file produces,
// derived from the statement's format text, so that the reader holds the
// texts exactly as the program writes them and never a hand-made copy of
// their expansion.
#include <string>
#include <string_view>
#include <vector>

namespace niwelak::internal {

enum class FieldType { Integer, Fixed, Exponent };

// One field of a record: w characters at a fixed column.
struct FieldSlot {
  FieldType type = FieldType::Integer;
  int width = 0;
  int decimals = 0;  // d of Fw.d and Ew.d
  int column = 0;    // 1-based first column within the record
};

// A record as a fixed text with holes: `text` holds every literal and skip
// character, blanks where the fields go.
struct RecordTemplate {
  std::string text;
  std::vector<FieldSlot> fields;
};

// Expands a format text of the subset the results file uses (literals,
// nH, nX, /, Iw, Fw.d, Ew.d, repeat counts and groups) for a statement whose
// items exactly fill its data descriptors.  Throws std::invalid_argument on
// a text outside that subset: the texts are constants of this program, so
// that is a programming error, not a property of the input.
std::vector<RecordTemplate> expandFormat(std::string_view format);

}  // namespace niwelak::internal
