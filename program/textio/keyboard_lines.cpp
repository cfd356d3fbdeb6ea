#include "program/textio/keyboard_lines.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace niwelak {

namespace {

constexpr int END_OF_FILE = -1;
constexpr int END_INSIDE_LINE = 3023;
constexpr int LINE_TOO_LONG = 3024;
constexpr char CTRL_Z = 26;

}  // namespace

DescriptorLineSource::DescriptorLineSource(int fd, int maxRecordLength)
    : fd_(fd), maxLength_(static_cast<std::size_t>(maxRecordLength)) {}

bool DescriptorLineSource::refill() {
  head_ = tail_ = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_, CHUNK);
    if (got > 0) {
      tail_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // A failing keyboard is as good as a closed one.
    return false;
  }
}

bool DescriptorLineSource::discardRestOfLine() {
  for (;;) {
    if (head_ == tail_ && !refill()) return false;
    const void* lf = std::memchr(buffer_ + head_, '\n', tail_ - head_);
    if (lf != nullptr) {
      head_ = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_) + 1;
      return true;
    }
    head_ = tail_;
  }
}

int DescriptorLineSource::nextLine(std::string& line) {
  line.clear();
  if (ended_) return END_OF_FILE;
  if (midLongLine_) {
    midLongLine_ = false;
    if (!discardRestOfLine()) {
      ended_ = true;
      return END_INSIDE_LINE;
    }
  }

  // The bytes before the LF may be one longer than a record: the CR of CR LF.
  const std::size_t mostBeforeLf = maxLength_ + 1;
  bool atStart = true;
  for (;;) {
    if (head_ == tail_ && !refill()) {
      ended_ = true;
      line.clear();
      return atStart ? END_OF_FILE : END_INSIDE_LINE;
    }
    if (atStart) {
      if (buffer_[head_] == CTRL_Z) {
        ++head_;
        ended_ = true;
        return END_OF_FILE;
      }
      atStart = false;
    }

    const char* from = buffer_ + head_;
    const std::size_t available = tail_ - head_;
    const void* lf = std::memchr(from, '\n', available);
    const std::size_t take = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : available;

    if (line.size() + take > mostBeforeLf) {
      // Refused without waiting for the line end, and without keeping more
      // than a record's worth of it.
      line.clear();
      if (lf != nullptr) {
        head_ += take + 1;
      } else {
        head_ = tail_;
        midLongLine_ = true;
      }
      return LINE_TOO_LONG;
    }
    line.append(from, take);

    if (lf != nullptr) {
      head_ += take + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > maxLength_) {
        line.clear();
        return LINE_TOO_LONG;
      }
      return 0;
    }
    head_ = tail_;
    // Only a CR can still turn out to be part of the terminator.
    if (line.size() == mostBeforeLf && line.back() != '\r') {
      line.clear();
      midLongLine_ = true;
      return LINE_TOO_LONG;
    }
  }
}

}  // namespace niwelak
