#include "tool/inputs/input_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace niwelak::tool {

InputBytes::InputBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = path + ": cannot open it: " + std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error_ = path + ": is a directory, not a file of road heights";
    return;
  }
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* memory = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (memory != MAP_FAILED) {
      ::close(fd);
      mapped_ = memory;
      mappedSize_ = static_cast<std::size_t>(st.st_size);
      bytes_ = std::string_view(static_cast<const char*>(memory), mappedSize_);
      return;
    }
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = path + ": cannot read it: " + std::strerror(errno);
      read_.clear();
      break;
    }
    read_.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  bytes_ = read_;
}

InputBytes::~InputBytes() {
  if (mapped_ != nullptr) ::munmap(mapped_, mappedSize_);
}

}  // namespace niwelak::tool
