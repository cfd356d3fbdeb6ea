#pragma once
// What the library's tests share: a scratch directory, the tool run on the
// same options, and the heights of the tool's CSV read back exactly.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tool/run_tool.h"

namespace niwelak::library_testing {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "niwelak-library-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The height columns of the tool's CSV, realization by realization and
// track by track, each number read back to the double it was written
// from (the tool writes the shortest text that reads back the same).
struct CsvHeights {
  std::vector<std::vector<double>> columns;  // [realization * tracks + track][row]
  std::vector<double> x;                     // of the first realization's rows
};

inline CsvHeights csvHeights(const std::string& text, int tracks) {
  CsvHeights out;
  std::size_t at = 0;
  bool header = true, numbered = false;
  int realization = -1;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      numbered = line.rfind("realization,", 0) == 0;
      header = false;
      continue;
    }
    const char* p = line.c_str();
    char* next = nullptr;
    int r = 0;
    if (numbered) {
      r = static_cast<int>(std::strtol(p, &next, 10)) - 1;
      p = next + 1;
    }
    if (r != realization) {
      realization = r;
      for (int t = 0; t < tracks; ++t) out.columns.emplace_back();
    }
    const double x = std::strtod(p, &next);
    if (r == 0) out.x.push_back(x);
    for (int t = 0; t < tracks; ++t) {
      p = next + 1;
      out.columns[static_cast<std::size_t>(r * tracks + t)].push_back(std::strtod(p, &next));
    }
  }
  return out;
}

}  // namespace niwelak::library_testing
