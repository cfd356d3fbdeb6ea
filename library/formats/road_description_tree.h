#pragma once
// A road description as its file lays it out, before its keys are read:
// tables, arrays and values, each with the line it stands on.  The TOML
// and the JSON reader each make this tree from their own library's
// document, so that one reader of the keys (road_description_keys.cpp)
// serves both formats, with the same words and the same rules.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "niwelak/road_description.h"

namespace niwelak::internal {

struct DescriptionNode {
  enum class Kind { Table, Array, Text, Integer, Real, Flag, Other };
  Kind kind = Kind::Other;
  int line = 0;  // 1-based; 0 when the format does not tell it
  std::string text;                // Text; Other: what the value is, in words ("a date")
  bool negative = false;           // Integer: the sign, and
  std::uint64_t magnitude = 0;     // its magnitude (a JSON seed may need all 64 bits)
  double real = 0.0;               // Real
  bool flag = false;               // Flag
  // Table: its values in the file's order, each with its key (the
  // readers refuse a key given twice); Array: its items.
  std::vector<DescriptionNode> items;
  std::string key;  // under which it stands in its table; empty in an array
};

// The tree of a TOML or a JSON text; Error (InvalidArgument)
// "NAME:LINE: why" for a text its format's library refuses.
DescriptionNode tomlDescriptionTree(std::string_view text, const std::string& name);
DescriptionNode jsonDescriptionTree(std::string_view text, const std::string& name);

// The description the tree's keys give; Error (InvalidArgument)
// "NAME:LINE: where: why" for an unknown key, a value of the wrong type or
// out of its range, or a needed key missing.  Without `lines` the
// messages name no line: a text of one line (a description a program
// handed over, or one recorded in a file) has none worth naming.
RoadDescription descriptionFromTree(const DescriptionNode& root, const std::string& name, bool lines);

}  // namespace niwelak::internal
