#include "program/textio/unit_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "program/textio/file_name_lookup.h"
#include "program/textio/keyboard_lines.h"

extern char** environ;

namespace niwelak {
namespace {

constexpr int ERR_FILE_EXISTS = 2013;
constexpr int ERR_CANNOT_CREATE = 3012;
constexpr int ERR_CARRIAGE_CONTROL = 3032;
constexpr int ERR_RECORD = 3033;

struct FileUnit {
  Integer unit;
  std::string path;
  int fd;
};

std::vector<FileUnit> fileUnits;
bool consoleConnected = false;
// Read by the interrupt handler, hence a signal-safe type.
volatile std::sig_atomic_t consoleLineOpen = 0;
int maxRecord = 1024;
std::unique_ptr<DescriptorLineSource> keyboardSource;

// Writes `bytes` until all are out or the system refuses; returns how many
// went out.
std::size_t writeAll(int fd, const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// The bytes that carriage control puts before characters 2 to L of a
// console record, chosen by its first character.
std::string_view carriagePrefix(char first) {
  switch (first) {
    case '0':
      return "\r\n\r\n";
    case '1':
      return "\f\r";
    case '+':
      return "\r";
    case '-':
      return "";
    default:
      return "\r\n";
  }
}

// A record goes out whole in one write, its carriage-control bytes or line
// end included.  The buffer is kept from record to record and only grows.
std::string outgoing;

void put(char*& out, std::string_view part) {
  if (part.empty()) return;
  std::memcpy(out, part.data(), part.size());
  out += part.size();
}

std::string_view assemble(std::string_view head, std::string_view body, std::string_view tail) {
  const std::size_t size = head.size() + body.size() + tail.size();
  if (outgoing.size() < size) outgoing.resize(std::max(size, outgoing.size() * 2));
  char* out = outgoing.data();
  put(out, head);
  put(out, body);
  put(out, tail);
  return std::string_view(outgoing.data(), size);
}

int emitConsoleRecord(std::string_view record) {
  UnitTable::connectConsole();
  if (record.empty()) {
    return writeAll(STDOUT_FILENO, "\r\n", 2) == 2 ? 0 : ERR_CARRIAGE_CONTROL;
  }
  const std::string_view prefix = carriagePrefix(record.front());
  const std::string_view bytes = assemble(prefix, record.substr(1), {});
  const std::size_t written = writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
  // Bytes short of the carriage control mean the control failed; past it,
  // the record itself.
  if (written < prefix.size()) return ERR_CARRIAGE_CONTROL;
  if (written < bytes.size()) return ERR_RECORD;
  consoleLineOpen = 1;
  return 0;
}

}  // namespace

void UnitTable::guardStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

int UnitTable::openNewFile(Integer unit, const char* name) {
  const std::string path = resolveFilePath(name, environ);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? ERR_FILE_EXISTS : ERR_CANNOT_CREATE;
  fileUnits.push_back(FileUnit{unit, path, fd});
  return 0;
}

int UnitTable::emitRecord(Integer unit, std::string_view record) {
  if (unit < 0 || unit == CONSOLE) return emitConsoleRecord(record);
  for (const FileUnit& f : fileUnits) {
    if (f.unit != unit) continue;
    const std::string_view bytes = assemble({}, record, "\r\n");
    return writeAll(f.fd, bytes.data(), bytes.size()) == bytes.size() ? 0 : ERR_RECORD;
  }
  return ERR_RECORD;
}

void UnitTable::connectConsole() {
  if (consoleConnected) return;
  consoleConnected = true;
  consoleLineOpen = 1;
}

void UnitTable::flushConsoleLine() {
  if (consoleLineOpen == 0) return;
  consoleLineOpen = 0;
  // Nothing more can be reported if this fails: the program is ending.
  if (::write(STDOUT_FILENO, "\r\n", 2) < 0) {
  }
}

LineSource& UnitTable::keyboard() {
  if (!keyboardSource) keyboardSource = std::make_unique<DescriptorLineSource>(STDIN_FILENO, maxRecord);
  return *keyboardSource;
}

void UnitTable::setMaxRecordLength(int length) { maxRecord = length; }
int UnitTable::maxRecordLength() { return maxRecord; }

}  // namespace niwelak
