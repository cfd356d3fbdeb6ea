#pragma once
// A small well-formedness test for the tool's SVG: every element closed in
// order, attributes quoted, entities known, nothing after the root element.
#include <string>
#include <vector>

namespace niwelak::internal::testing {

inline bool xmlWellFormed(const std::string& s, std::string& problem) {
  std::vector<std::string> open;
  bool rootSeen = false;
  std::size_t i = 0;
  auto fail = [&](const std::string& what) {
    problem = what + " at offset " + std::to_string(i);
    return false;
  };
  auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_'; };
  while (i < s.size()) {
    if (s[i] == '&') {
      const std::size_t end = s.find(';', i);
      if (end == std::string::npos) return fail("unterminated entity");
      const std::string e = s.substr(i + 1, end - i - 1);
      if (e != "amp" && e != "lt" && e != "gt" && e != "quot" && e != "apos") return fail("unknown entity " + e);
      i = end + 1;
      continue;
    }
    if (s[i] != '<') {
      if (open.empty() && !std::isspace(static_cast<unsigned char>(s[i]))) return fail("text outside the root");
      ++i;
      continue;
    }
    if (s.compare(i, 2, "<?") == 0) {
      const std::size_t end = s.find("?>", i);
      if (end == std::string::npos) return fail("unterminated declaration");
      i = end + 2;
      continue;
    }
    if (s.compare(i, 2, "</") == 0) {
      const std::size_t end = s.find('>', i);
      if (end == std::string::npos) return fail("unterminated end tag");
      const std::string name = s.substr(i + 2, end - i - 2);
      if (open.empty() || open.back() != name) return fail("end tag " + name + " does not close the open element");
      open.pop_back();
      i = end + 1;
      continue;
    }
    ++i;
    std::size_t start = i;
    while (i < s.size() && nameChar(s[i])) ++i;
    const std::string name = s.substr(start, i - start);
    if (name.empty()) return fail("element without a name");
    if (open.empty() && rootSeen) return fail("second root element");
    rootSeen = true;
    for (;;) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      if (i >= s.size()) return fail("unterminated tag");
      if (s.compare(i, 2, "/>") == 0) {
        i += 2;
        break;
      }
      if (s[i] == '>') {
        open.push_back(name);
        ++i;
        break;
      }
      start = i;
      while (i < s.size() && nameChar(s[i])) ++i;
      if (i == start || i >= s.size() || s[i] != '=') return fail("attribute without a value");
      ++i;
      if (i >= s.size() || s[i] != '"') return fail("attribute value not quoted");
      const std::size_t end = s.find('"', i + 1);
      if (end == std::string::npos) return fail("unterminated attribute value");
      const std::string value = s.substr(i + 1, end - i - 1);
      if (value.find('<') != std::string::npos) return fail("'<' in an attribute value");
      i = end + 1;
    }
  }
  if (!open.empty()) return fail("element " + open.back() + " not closed");
  if (!rootSeen) return fail("no element");
  return true;
}

}  // namespace niwelak::internal::testing
