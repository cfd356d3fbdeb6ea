#pragma once
// Access to the hand-written results files of the tool's tests.
#include <fstream>
#include <sstream>
#include <string>

namespace niwelak::internal::testing {

inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TOOL_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The same text with every CR LF turned into LF.
inline std::string withBareLineFeeds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Replaces line `line` (1-based) of a CR LF text.
inline std::string replaceLine(const std::string& text, int line, const std::string& replacement) {
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find("\r\n", start) + 2;
  const std::size_t end = text.find("\r\n", start);
  return text.substr(0, start) + replacement + text.substr(end);
}

// The first `lines` lines of a CR LF text, each with its terminator.
inline std::string firstLines(const std::string& text, int lines) {
  std::size_t end = 0;
  for (int i = 0; i < lines; ++i) end = text.find("\r\n", end) + 2;
  return text.substr(0, end);
}

inline std::string lineOf(const std::string& text, int line) {
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find("\r\n", start) + 2;
  return text.substr(start, text.find("\r\n", start) - start);
}

}  // namespace niwelak::internal::testing
