#include "program/textio/message_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace niwelak {
namespace {

constexpr std::size_t RECORD_BYTES = 80;
constexpr std::size_t TEXT_BYTES = 78;

bool readRecord(int fd, char* record) {
  std::size_t got = 0;
  while (got < RECORD_BYTES) {
    const ssize_t n = ::read(fd, record + got, RECORD_BYTES - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// The number at the start of a record; false when it has no digits.
bool recordNumber(const char* record, long& number, std::size_t& after) {
  std::size_t i = 0;
  const bool negative = record[0] == '-';
  if (negative) ++i;
  const std::size_t firstDigit = i;
  long n = 0;
  while (i < TEXT_BYTES && record[i] >= '0' && record[i] <= '9') {
    if (n < 100000000) n = n * 10 + (record[i] - '0');
    ++i;
  }
  if (i == firstDigit) return false;
  number = negative ? -n : n;
  after = i;
  return true;
}

}  // namespace

MessageLookup lookUpMessage(const char* path, int number, std::string& text) {
  // Without O_NONBLOCK a FIFO with no writer would hold the report for ever
  // in open(), and one whose writer never writes in read(); O_NOCTTY keeps
  // a terminal device from becoming the program's controlling terminal.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A socket cannot be opened at all, nor many a device (no driver, a
    // terminal that refuses): what is not a regular file or a directory
    // fails by its kind, as it would at its first read, not as a file that
    // is absent.
    struct stat status {};
    const bool special = stat(path, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    return special ? MessageLookup::Unreadable : MessageLookup::NoFile;
  }
  // Only a regular file is read: a FIFO, a device or a directory fails at
  // its first read, before anything is taken from it (a device read may
  // wait for ever or consume data meant for someone else).
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return MessageLookup::Unreadable;
  }
  char record[RECORD_BYTES];
  long recordNo = 0;
  std::size_t after = 0;
  MessageLookup result = MessageLookup::Unreadable;
  if (readRecord(fd, record) && recordNumber(record, recordNo, after) && recordNo == 2) {
    while (readRecord(fd, record)) {
      if (!recordNumber(record, recordNo, after) || recordNo != number) continue;
      std::size_t end = TEXT_BYTES;
      while (end > after + 1 && record[end - 1] == ' ') --end;
      const std::size_t start = after + 1 < end ? after + 1 : end;
      text.assign(record + start, end - start);
      result = MessageLookup::Found;
      break;
    }
  }
  close(fd);
  return result;
}

std::string messageFilePath() {
  if (const char* configured = std::getenv("NIWELAK_MSG"); configured != nullptr) return configured;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string path(exe, static_cast<std::size_t>(n));
  path.erase(path.find_last_of('/') + 1);
  return path + NIWELAK_MESSAGE_FILE_RELATIVE;
}

}  // namespace niwelak
