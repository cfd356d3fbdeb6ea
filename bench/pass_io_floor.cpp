// The I/O floor of a pass: a process that does nothing but write the bytes a
// pass writes, the way the program must write them, one write(2) per record.
//
//   pass_io_floor CONSOLE RESULTS
//
// CONSOLE holds the standard output of a pass, RESULTS its results file.  The
// console bytes go to standard output, one write per record (a console record
// starts with its CR LF); the results bytes go to a new NIWZBIOR.WYN in the
// working directory, one write per record (a file record ends with its CR LF).
// Comparing a pass with this process, both run the same way, shows what the
// program costs beyond the output it cannot avoid.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool readWhole(const char* path, std::string& bytes) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

bool writeOnce(int fd, const char* bytes, std::size_t count) {
  return ::write(fd, bytes, count) == static_cast<ssize_t>(count);
}

// Console records begin with CR LF: each runs up to the next CR LF.
bool writeConsoleRecords(const std::string& bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t next = bytes.find("\r\n", start + 1);
    if (next == std::string::npos) next = bytes.size();
    if (!writeOnce(STDOUT_FILENO, bytes.data() + start, next - start)) return false;
    start = next;
  }
  return true;
}

// File records end with CR LF.
bool writeFileRecords(int fd, const std::string& bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    end = end == std::string::npos ? bytes.size() : end + 2;
    if (!writeOnce(fd, bytes.data() + start, end - start)) return false;
    start = end;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pass_io_floor CONSOLE RESULTS\n");
    return 2;
  }
  std::string console, results;
  if (!readWhole(argv[1], console) || !readWhole(argv[2], results)) {
    std::fprintf(stderr, "pass_io_floor: cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  const int fd = open("NIWZBIOR.WYN", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::fprintf(stderr, "pass_io_floor: cannot create NIWZBIOR.WYN: %s\n", std::strerror(errno));
    return 1;
  }
  const bool ok = writeFileRecords(fd, results) && writeConsoleRecords(console);
  close(fd);
  return ok ? 0 : 1;
}
