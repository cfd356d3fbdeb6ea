#pragma once
// The bytes of a file the tool reads, in one piece: a regular file is
// mapped into memory rather than copied (the pages come and go with the
// page cache, so a file of gigabytes costs no copy of itself); anything
// else (a pipe, /dev/stdin) is read to its end.
#include <string>
#include <string_view>

namespace niwelak::tool {

class InputBytes {
 public:
  // On failure error() says why, after the path: "PATH: cannot open it: ...".
  explicit InputBytes(const std::string& path);
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  std::string_view bytes() const { return bytes_; }
  const std::string& error() const { return error_; }

 private:
  std::string_view bytes_;
  void* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::string read_;  // what was read when the file could not be mapped
  std::string error_;
};

}  // namespace niwelak::tool
