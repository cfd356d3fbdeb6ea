/*
 * Opens a uniquely named temporary beside the target, hands it out as a buffered stdio stream and
 * turns it into the target by a rename. When the constructor fails it leaves its message in error_
 * and stream_ null, which commit() then reports. stream_ and temporary_ record what is still to be
 * undone; discard() undoes it after a failed step and in the destructor.
 */
#include "tool/generate/atomic_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace niwelak::generate {
namespace {

std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(std::filesystem::path target) : target_(std::move(target)) {
  // Beside the target, so that the rename stays within one file system.
  std::string pattern = target_.string() + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error_ = systemError("cannot create a temporary file for", target_.string());
    return;
  }
  temporary_ = name.data();
  // mkstemp makes the file private; the result should carry the usual
  // permissions of a new file.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so the call above put 0 in place and this one
  // restores it. A mask of 022 gives the file 0666 & ~022 = 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    error_ = systemError("cannot write", temporary_);
    close(fd);
    discard();
    return;
  }
  std::setvbuf(stream_, nullptr, _IOFBF, 1 << 20);
}

AtomicOutputFile::~AtomicOutputFile() { discard(); }

void AtomicOutputFile::discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

std::string AtomicOutputFile::commit() {
  if (stream_ == nullptr) {
    return error_.empty() ? "the output file is not open" : error_;
  }
  const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
  // Kept because fclose may overwrite errno, and a failed flush is the error to report.
  const int savedErrno = errno;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!written || !closed) {
    errno = written ? errno : savedErrno;
    std::string error = systemError("cannot write", target_.string());
    discard();
    return error;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    std::string error = systemError("cannot rename the finished output to", target_.string());
    discard();
    return error;
  }
  temporary_.clear();
  return {};
}

}  // namespace niwelak::generate
