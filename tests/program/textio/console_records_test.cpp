// The bytes a console record becomes: its first character chooses what goes
// before the rest, and nothing follows it, so the line stays open for the
// answer; the line end that closes an open line at the end of the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "program/textio/unit_table.h"

namespace niwelak {
namespace {

// Standard output goes to a file for as long as it lives; bytes() is
// everything written to it so far.
class CapturedConsole {
 public:
  CapturedConsole() {
    std::fflush(stdout);
    char pattern[] = "/tmp/niwelak-console-XXXXXX";
    fd_ = mkstemp(pattern);
    path_ = pattern;
    saved_ = dup(STDOUT_FILENO);
    dup2(fd_, STDOUT_FILENO);
  }
  ~CapturedConsole() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(fd_);
    unlink(path_.c_str());
  }
  std::string bytes() const {
    std::string all;
    char buffer[256];
    for (off_t at = 0;;) {
      const ssize_t n = pread(fd_, buffer, sizeof buffer, at);
      if (n <= 0) return all;
      all.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
  }

 private:
  int fd_ = -1;
  int saved_ = -1;
  std::string path_;
};

TEST(ConsoleRecord, FirstCharacterChoosesTheBytesBeforeTheRest) {
  struct Case {
    const char* record;
    const char* bytes;
  };
  const Case cases[] = {
      {" IST    =    0", "\r\nIST    =    0"},
      {"0Nowa strona", "\r\n\r\nNowa strona"},
      {"1Tytul", "\f\rTytul"},
      {"+nadpis", "\rnadpis"},
      {"-dalej", "dalej"},
      {"Xinny", "\r\ninny"},
      {"*******", "\r\n******"},
      {"2 dwa", "\r\n dwa"},
      {" ", "\r\n"},
      {"0", "\r\n\r\n"},
      {"+", "\r"},
      {"-", ""},
      {"", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("record \"") + c.record + "\"");
    CapturedConsole console;
    ASSERT_EQ(UnitTable::emitRecord(UnitTable::CONSOLE, c.record), 0);
    EXPECT_EQ(console.bytes(), c.bytes);
  }
}

TEST(ConsoleRecord, OnlyARecordWithCharactersLeavesTheLineOpen) {
  CapturedConsole console;
  UnitTable::connectConsole();
  UnitTable::flushConsoleLine();  // whatever an earlier record left open
  const std::size_t before = console.bytes().size();
  // An empty record is a line end of its own and leaves the line closed.
  ASSERT_EQ(UnitTable::emitRecord(UnitTable::CONSOLE, ""), 0);
  UnitTable::flushConsoleLine();
  // A prompt stays open until the end of the program closes it, once.
  ASSERT_EQ(UnitTable::emitRecord(UnitTable::CONSOLE, " Wybierz !"), 0);
  UnitTable::flushConsoleLine();
  UnitTable::flushConsoleLine();
  EXPECT_EQ(console.bytes().substr(before), "\r\n\r\nWybierz !\r\n");
}

}  // namespace
}  // namespace niwelak
