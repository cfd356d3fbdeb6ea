#pragma once
// A progress bar on standard error for long runs.  It draws only when
// standard error is a terminal: in a log or a pipe the carriage returns
// would pile up as noise.
#include <cstdint>
#include <cstdio>
#include <string>

namespace niwelak::tool {

class ProgressMeter {
 public:
  ProgressMeter(std::FILE* terminal, std::string what);
  ~ProgressMeter();  // ends the bar's line, if one was drawn
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  void update(std::uint64_t done, std::uint64_t total);

 private:
  std::FILE* terminal_;  // null when not a terminal
  std::string what_;
  int shownPercent_ = -1;
};

}  // namespace niwelak::tool
