#pragma once
// Keyboard records read straight from a file descriptor with read(2).  A
// record ends at LF; a CR right before the LF belongs to the terminator, so
// CR LF and a bare LF both end a line.
#include <cstddef>
#include <string>

#include "program/textio/line_source.h"

namespace niwelak {

class DescriptorLineSource : public LineSource {
 public:
  static constexpr int DEFAULT_MAX_RECORD_LENGTH = 1024;

  explicit DescriptorLineSource(int fd = 0, int maxRecordLength = DEFAULT_MAX_RECORD_LENGTH);
  DescriptorLineSource(const DescriptorLineSource&) = delete;
  DescriptorLineSource& operator=(const DescriptorLineSource&) = delete;

  // Takes effect from the next record on (1 to 65527).
  void setMaxRecordLength(int maxRecordLength) { maxLength_ = static_cast<std::size_t>(maxRecordLength); }

  int nextLine(std::string& line) override;

 private:
  // One read(2) into the empty buffer; false at end of input or on error.
  bool refill();
  // Drops input up to and including the next LF; false if input ends first.
  bool discardRestOfLine();

  static constexpr std::size_t CHUNK = 4096;

  int fd_;
  std::size_t maxLength_;
  char buffer_[CHUNK];
  std::size_t head_ = 0;  // next unread byte of buffer_
  std::size_t tail_ = 0;  // end of the bytes read into buffer_
  bool ended_ = false;    // end of input (or Ctrl-Z) has been met
  bool midLongLine_ = false;  // an over-long line was refused before its LF
};

}  // namespace niwelak
