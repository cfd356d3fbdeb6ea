/*
 * Sends finished records to the console or to files created for a unit, and hands out the
 * keyboard's line source. On the console the line break comes before a record, so the last line
 * stays open until flushConsoleLine ends it; in a file CR LF follows the record. Files, console
 * state and record length are shared by the whole process. A unit other than the console needs
 * openNewFile before emitRecord.
 */
#include "textio/unit_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "textio/file_name_lookup.h"
#include "textio/keyboard_lines.h"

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

// Writes all of `bytes`; false when the system refuses or writes short.
bool writeAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// The bytes that carriage control puts before characters 2 to L of a
// console record, chosen by its first character.
std::string_view carriagePrefix(char first) {
  // The record "0AB" thus writes CR LF CR LF AB, and "-AB" continues the open line; the control
  // character itself is not printed.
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

int emitConsoleRecord(std::string_view record) {
  UnitTable::connectConsole();
  if (record.empty()) {
    return writeAll(STDOUT_FILENO, "\r\n", 2) ? 0 : ERR_CARRIAGE_CONTROL;
  }
  const std::string_view prefix = carriagePrefix(record.front());
  if (!prefix.empty() && !writeAll(STDOUT_FILENO, prefix.data(), prefix.size())) return ERR_CARRIAGE_CONTROL;
  const std::string_view rest = record.substr(1);
  if (!rest.empty() && !writeAll(STDOUT_FILENO, rest.data(), rest.size())) return ERR_RECORD;
  consoleLineOpen = 1;
  return 0;
}

}  // namespace

void UnitTable::guardStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened the wrong way round on purpose: reading 0 or writing 1 and 2 still fails as on a
    // closed descriptor, yet a file opened later cannot land on these numbers and receive console
    // output.
    const int opened = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

int UnitTable::openNewFile(Integer unit, const char* name) {
  const std::string path = resolveFilePath(name, environ);
  // O_EXCL makes the existence test and the creation one step, so an existing file is refused, not
  // overwritten.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? ERR_FILE_EXISTS : ERR_CANNOT_CREATE;
  fileUnits.push_back(FileUnit{unit, path, fd});
  return 0;
}

int UnitTable::emitRecord(Integer unit, std::string_view record) {
  if (unit < 0 || unit == CONSOLE) return emitConsoleRecord(record);
  for (const FileUnit& f : fileUnits) {
    if (f.unit != unit) continue;
    std::string bytes(record);
    bytes += "\r\n";
    return writeAll(f.fd, bytes.data(), bytes.size()) ? 0 : ERR_RECORD;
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
  // Cleared before the write, so an interrupt handler running meanwhile sees the line as already
  // ended.
  consoleLineOpen = 0;
  // Nothing more can be reported if this fails: the program is ending.
  if (::write(STDOUT_FILENO, "\r\n", 2) < 0) {
  }
}

LineSource& UnitTable::keyboard() {
  // The record length is handed over once, at first use, so setMaxRecordLength has to come before
  // the first call.
  if (!keyboardSource) keyboardSource = std::make_unique<DescriptorLineSource>(STDIN_FILENO, maxRecord);
  return *keyboardSource;
}

void UnitTable::setMaxRecordLength(int length) { maxRecord = length; }
int UnitTable::maxRecordLength() { return maxRecord; }

}  // namespace niwelak
