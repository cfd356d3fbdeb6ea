#include "tool/commands/progress_meter.h"

#include <fmt/core.h>
#include <unistd.h>

#include <string>

namespace niwelak::tool {

ProgressMeter::ProgressMeter(std::FILE* stream, std::string what)
    : terminal_(stream != nullptr && isatty(fileno(stream)) ? stream : nullptr), what_(std::move(what)) {}

ProgressMeter::~ProgressMeter() {
  if (terminal_ != nullptr && shownPercent_ >= 0) {
    std::fputc('\n', terminal_);
  }
}

void ProgressMeter::update(std::uint64_t done, std::uint64_t total) {
  if (terminal_ == nullptr || total == 0) return;
  const int percent = static_cast<int>(done * 100 / total);
  // Redrawing only on a new percentage keeps a million small
  // realizations from costing a million writes to the terminal.
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  constexpr int WIDTH = 30;
  const int filled = percent * WIDTH / 100;
  // Written as it stands: a terminal gone away must not end the run.
  const std::string line =
      fmt::format("\r{} [{}{}] {:3}%  {} of {}", what_, std::string(static_cast<std::size_t>(filled), '#'),
                  std::string(static_cast<std::size_t>(WIDTH - filled), '.'), percent, done, total);
  std::fwrite(line.data(), 1, line.size(), terminal_);
  std::fflush(terminal_);
}

}  // namespace niwelak::tool
