#include "library/formats/input_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/generate/generation_plan.h"
#include "library/formats/shown_text.h"

namespace niwelak::internal {
namespace {

// Read a piece at a time, so that a long read still sees the file change
// under it and an interrupted call loses little.
constexpr std::size_t PIECE_BYTES = std::size_t{8} << 20;

std::string mebibytes(std::uint64_t bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f MiB", std::ceil(static_cast<double>(bytes) / (1024.0 * 1024.0)));
  return text;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// read(2) that goes on after a signal: <0 only for a real failure.
ssize_t readSome(int fd, char* into, std::size_t most) {
  for (;;) {
    const ssize_t got = ::read(fd, into, most);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

std::uint64_t inputLimitBytes() { return generate::defaultMemoryLimitBytes() / 2; }

void InputBytes::Free::operator()(char* p) const { std::free(p); }

// Grows the buffer without copying it where the allocator can (a large
// block is remapped), so a long stream costs its own size, not twice it.
bool InputBytes::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  void* grown = std::realloc(held_.get(), std::max<std::size_t>(capacity, 1));
  if (grown == nullptr) return false;
  (void)held_.release();
  held_.reset(static_cast<char*>(grown));
  capacity_ = capacity;
  return true;
}

InputBytes::InputBytes(const std::string& path, std::uint64_t limit) {
  // Where the limit is the tool's own, the message says what set it.
  std::string why = " the tool may hold of one input";
  if (limit == 0) {
    const generate::MemoryLimit memory = generate::memoryLimit();
    limit = memory.bytes / 2;
    why += " (half the " + mebibytes(memory.bytes) + " available to it: " + memory.bound + ")";
  }
  const std::string shown = generate::shownText(path);
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    error_ = shown + ": cannot open it: " + std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error_ = shown + ": cannot read it: " + std::strerror(errno);
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    error_ = shown + ": is a directory, not a file of road heights";
    return;
  }
  // A regular file that gives its size; the others (and the files of
  // /proc, whose size reads 0) are read as a stream.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    readRegular(fd.get(), shown, st, limit, why);
  } else {
    readStream(fd.get(), shown, limit, why);
  }
  if (!error_.empty()) {
    held_.reset();
    size_ = capacity_ = 0;
  }
}

void InputBytes::readRegular(int fd, const std::string& shown, const struct stat& before, std::uint64_t limit,
                             const std::string& why) {
  const auto size = static_cast<std::uint64_t>(before.st_size);
  if (size > limit) {
    error_ = shown + ": is " + mebibytes(size) + ", more than the " + mebibytes(limit) + why;
    return;
  }
  if (!reserve(static_cast<std::size_t>(size))) {
    error_ = shown + ": cannot hold its " + mebibytes(size) + " in memory";
    return;
  }
  const auto changed = [&](const std::string& how) {
    error_ = shown + ": changed while it was read (" + how + "): read it again once nothing writes to it";
  };
  while (size_ < size) {
    const ssize_t got = readSome(fd, held_.get() + size_, std::min<std::uint64_t>(PIECE_BYTES, size - size_));
    if (got < 0) {
      error_ = shown + ": cannot read it: " + std::strerror(errno);
      return;
    }
    if (got == 0) {
      changed("it was " + std::to_string(size) + " bytes when opened and ended after " + std::to_string(size_));
      return;
    }
    size_ += static_cast<std::size_t>(got);
  }
  char more = 0;
  const ssize_t beyond = readSome(fd, &more, 1);
  struct stat after {};
  if (beyond > 0 || ::fstat(fd, &after) != 0 || !sameFile(before, after)) {
    changed(beyond > 0 || after.st_size != before.st_size
                ? "it was " + std::to_string(size) + " bytes when opened and " + std::to_string(after.st_size) +
                      " when read"
                : "it was written to");
  }
}

void InputBytes::readStream(int fd, const std::string& shown, std::uint64_t limit, const std::string& why) {
  for (;;) {
    if (size_ == capacity_) {
      // Doubling while small, then a piece at a time: what the stream
      // holds, not twice it, is what the limit is measured against.
      const std::size_t grown = std::max<std::size_t>(std::size_t{1} << 16, std::min(2 * capacity_, capacity_ + PIECE_BYTES));
      if (!reserve(static_cast<std::size_t>(std::min<std::uint64_t>(grown, limit + 1)))) {
        error_ = shown + ": cannot hold more than its first " + mebibytes(size_) + " in memory";
        return;
      }
    }
    const ssize_t got = readSome(fd, held_.get() + size_, capacity_ - size_);
    if (got < 0) {
      error_ = shown + ": cannot read it: " + std::strerror(errno);
      return;
    }
    if (got == 0) return;
    size_ += static_cast<std::size_t>(got);
    if (size_ > limit) {
      error_ = shown + ": gives more than the " + mebibytes(limit) + why +
               " and is not a regular file: save it to a file, or read fewer heights at a time";
      return;
    }
  }
}

}  // namespace niwelak::internal
