#pragma once
// The bytes of a file the tool reads, in one piece, read into memory.
//
// A regular file is read at the size it has when opened and checked to
// have kept that size (and its modification time) until the read ended:
// a file that another process truncates or rewrites meanwhile is refused
// as such, rather than read half old and half new (and a mapping of it
// would fault on the pages the truncation took away).  Anything else (a
// pipe, a FIFO, /dev/stdin, a device) is read to its end, but never beyond
// the bytes the tool may hold of one input: a device that never ends is
// refused once it has given that much.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct stat;

namespace niwelak::internal {

// The most bytes of one input the tool holds: half the memory a run may
// take (the generator's plan), the other half left for what is read out of
// them (a CSV's heights take about as much memory as its text).
std::uint64_t inputLimitBytes();

class InputBytes {
 public:
  // On failure error() says why, after the path: "PATH: cannot open it: ...".
  // `limit` 0: inputLimitBytes().
  explicit InputBytes(const std::string& path, std::uint64_t limit = 0);
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  std::string_view bytes() const { return {held_.get(), size_}; }
  const std::string& error() const { return error_; }

 private:
  struct Free {
    void operator()(char* p) const;
  };
  bool reserve(std::size_t capacity);
  // `why` follows the limit in a message: what the limit is.
  void readRegular(int fd, const std::string& shown, const struct stat& before, std::uint64_t limit,
                   const std::string& why);
  void readStream(int fd, const std::string& shown, std::uint64_t limit, const std::string& why);

  std::unique_ptr<char, Free> held_;
  std::size_t size_ = 0, capacity_ = 0;
  std::string error_;
};

}  // namespace niwelak::internal
