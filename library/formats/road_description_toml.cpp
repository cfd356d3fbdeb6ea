// The TOML reader of road descriptions: toml++ parses the text, and its
// document becomes the tree whose keys road_description_keys.cpp reads.
#include <toml++/toml.h>

#include <cmath>
#include <string>

#include "library/formats/road_description_tree.h"
#include "library/formats/shown_text.h"
#include "niwelak/error.h"

namespace niwelak::internal {
namespace {

int lineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// Nesting deeper than this is no road description, and a tree that deep
// would only cost stack.
constexpr int MAX_DEPTH = 32;

DescriptionNode treeOf(const toml::node& node, const std::string& name, int depth) {
  DescriptionNode out;
  out.line = lineOf(node);
  if (depth > MAX_DEPTH) {
    throw Error(Error::Kind::InvalidArgument,
                name + ":" + std::to_string(out.line) + ": tables and arrays nested deeper than a road description's");
  }
  if (const toml::table* table = node.as_table()) {
    out.kind = DescriptionNode::Kind::Table;
    for (const auto& [key, value] : *table) {
      out.items.push_back(treeOf(value, name, depth + 1));
      out.items.back().key = std::string(key.str());
      // A value the parser made without a place of its own (an array of
      // tables) stands where its key does.
      int& line = out.items.back().line;
      if (line == 0) line = static_cast<int>(key.source().begin.line);
    }
  } else if (const toml::array* array = node.as_array()) {
    out.kind = DescriptionNode::Kind::Array;
    for (const toml::node& item : *array) out.items.push_back(treeOf(item, name, depth + 1));
  } else if (const auto* text = node.as_string()) {
    out.kind = DescriptionNode::Kind::Text;
    out.text = text->get();
  } else if (const auto* integer = node.as_integer()) {
    out.kind = DescriptionNode::Kind::Integer;
    const std::int64_t v = integer->get();
    out.negative = v < 0;
    // The magnitude of INT64_MIN too, without overflow.
    out.magnitude = v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
  } else if (const auto* real = node.as_floating_point()) {
    out.kind = DescriptionNode::Kind::Real;
    out.real = real->get();
  } else if (const auto* flag = node.as_boolean()) {
    out.kind = DescriptionNode::Kind::Flag;
    out.flag = flag->get();
  } else if (node.is_date()) {
    out.text = "a date";
  } else if (node.is_time()) {
    out.text = "a time";
  } else {
    out.text = "a date and time";
  }
  return out;
}

}  // namespace

DescriptionNode tomlDescriptionTree(std::string_view text, const std::string& name) {
  toml::table document;
  try {
    document = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    const auto line = e.source().begin.line;
    throw Error(Error::Kind::InvalidArgument,
                name + ":" + std::to_string(line) + ": not TOML: " + generate::shownText(e.description()));
  }
  DescriptionNode root = treeOf(document, name, 0);
  root.line = 1;
  return root;
}

}  // namespace niwelak::internal
