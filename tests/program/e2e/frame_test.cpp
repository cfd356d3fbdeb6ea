// The program frame as a user meets it: the results file that must not
// exist yet, the end of a pass, the ways the program stops and their reports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "program/e2e/live_program.h"
#include "program/e2e/run_program.h"
#include "program/e2e/typical_pass.h"

namespace niwelak::e2e {
namespace {

std::string messageRecord(const std::string& number, const std::string& text) {
  std::string r = number + " " + text;
  r.resize(78, ' ');
  return r + "\r\n";
}

TEST(Frame, ExistingResultsFileStopsBeforeTheTitle) {
  Options o = withoutMessages();
  o.files["NIWZBIOR.WYN"] = "kept as it was\r\n";
  const ProgramRun run = runProgram(answers({"0"}), o);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "\r\nError at line 186 in NIWELAKA  Error number 2013\r\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.results, "kept as it was\r\n");
}

TEST(Frame, ResultsFilePathFollowsTheEnvironment) {
  Options o = withoutMessages();
  o.env["niwzbior.wyn "] = "  elsewhere.txt";
  const ProgramRun moved = runProgram("", o);
  EXPECT_FALSE(moved.resultsExists);
  EXPECT_EQ(moved.files.count("elsewhere.txt"), 1u);

  Options m = withoutMessages();
  m.env["NIWZBIOR.WYN"] = "/nonexistent-dir/results";
  const ProgramRun missingDir = runProgram("", m);
  EXPECT_EQ(missingDir.exitCode, 255);
  EXPECT_EQ(missingDir.err, "\r\nError at line 186 in NIWELAKA  Error number 3012\r\n");
}

TEST(Frame, NonIntegerDecisionStopsWithTheStatementReport) {
  std::vector<std::string> a = typicalPassAnswers();
  a.back() = "0.5";
  const ProgramRun run = runProgram(answers(a), withoutMessages());
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "\r\nError at line 706 in NIWELAKA  Error number 2514\r\n");
  ASSERT_GE(run.out.size(), 2u);
  EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
}

TEST(Frame, EndOfInputIsErrorMinusOne) {
  const ProgramRun run = runProgram("", withoutMessages());
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "\r\nError at line 245 in NIWELAKA  Error number -1\r\n");
  const ProgramRun ctrlZ = runProgram("\x1a\r\n", withoutMessages());
  EXPECT_EQ(ctrlZ.err, "\r\nError at line 245 in NIWELAKA  Error number -1\r\n");
}

TEST(Frame, InputEndingInsideALineAndOverlongLines) {
  EXPECT_EQ(runProgram("0", withoutMessages()).err, "\r\nError at line 245 in NIWELAKA  Error number 3023\r\n");
  const ProgramRun longLine = runProgram(std::string(2000, '1') + "\r\n", withoutMessages());
  EXPECT_EQ(longLine.err, "\r\nError at line 245 in NIWELAKA  Error number 3024\r\n");
  Options shortRecords = withoutMessages();
  shortRecords.args = {"/R", "100"};
  // The title's records are 71 characters at most: here the switch only
  // limits the answer line.
  const ProgramRun limited = runProgram(std::string(101, '0') + "\r\n", shortRecords);
  EXPECT_EQ(limited.err, "\r\nError at line 245 in NIWELAKA  Error number 3024\r\n");
}

TEST(Frame, RecordLengthSwitchIsCheckedBeforeAnythingElse) {
  struct Case {
    std::vector<std::string> args;
    int error;
  };
  const Case cases[] = {{{"/R", "0"}, 3070},
                        {{"/R70000"}, 3088},
                        {{"/r", "65528"}, 3088},
                        {{"x", "/R", "99999999999"}, 3070}};
  for (const Case& c : cases) {
    Options o = withoutMessages();
    o.args = c.args;
    const ProgramRun run = runProgram(answers({"0"}), o);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.err, "\r\nError in NIWELAKA  Error number " + std::to_string(c.error) + "\r\n");
    EXPECT_FALSE(run.resultsExists);
    EXPECT_EQ(run.out, "");
  }
  // A switch without digits is ignored; 65527 is the largest length.
  Options ok = withoutMessages();
  ok.args = {"/R", "/R 65527"};
  EXPECT_EQ(runProgram("", ok).err, "\r\nError at line 245 in NIWELAKA  Error number -1\r\n");
}

TEST(Frame, InterruptKeyEndsWithItsReport) {
  LiveProgram program;
  ASSERT_TRUE(program.awaitInputRead());
  kill(program.pid(), SIGINT);
  ASSERT_EQ(program.wait(), 254);
  EXPECT_EQ(program.err(), "\r\nExecution terminated because of CTRL-BREAK\r\n");
  ASSERT_GE(program.out().size(), 2u);
  EXPECT_EQ(program.out().substr(program.out().size() - 2), "\r\n");
}

TEST(Frame, MessageFileSuppliesTheMessageLine) {
  Options o;
  o.files["msgs"] = messageRecord("2", "first") + messageRecord("1", "other") +
                    messageRecord("-1", "End of input  ");
  o.env["NIWELAK_MSG"] = "msgs";
  const ProgramRun run = runProgram("", o);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "\r\nError at line 245 in NIWELAKA  Error number -1\r\n      End of input\r\n");
}

TEST(Frame, UnreadableMessageFileEndsWith252) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {{"first record not 2", messageRecord("3", "x") + messageRecord("-1", "eof")},
                        {"number missing", messageRecord("2", "x") + messageRecord("2013", "exists")},
                        {"short record", messageRecord("2", "x") + "-1 eof"}};
  for (const Case& c : cases) {
    Options o;
    o.files["msgs"] = c.content;
    o.env["NIWELAK_MSG"] = "msgs";
    const ProgramRun run = runProgram("", o);
    EXPECT_EQ(run.exitCode, 252) << c.name;
    EXPECT_EQ(run.err, "\r\nError at line 245 in NIWELAKA  Error number -1\r\nError in reading error messages file\r\n")
        << c.name;
  }
}

// A directory opens like a file and fails at its first read: a message
// file that cannot be read, not one that is absent.
TEST(Frame, MessageFileThatIsADirectoryEndsWith252) {
  for (const char* path : {".", "/tmp"}) {
    SCOPED_TRACE(path);
    Options o;
    o.env["NIWELAK_MSG"] = path;
    const ProgramRun run = runProgram("", o);
    EXPECT_EQ(run.exitCode, 252);
    EXPECT_EQ(run.err, "\r\nError at line 245 in NIWELAKA  Error number -1\r\nError in reading error messages file\r\n");
  }
}

// A message file that is not a regular file fails as a directory does,
// whatever it would deliver and whether or not anyone writes to it: no
// report may wait on its message file.  The nodes are made in a scratch
// directory of the test.
class MessageFileNode : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/niwelak-msgnode-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const int fd : held_) close(fd);
    std::filesystem::remove_all(dir_);
  }
  std::string node(const char* name) const { return dir_ + "/" + name; }
  // Keeps a descriptor open until the end of the test.
  void hold(int fd) {
    ASSERT_GE(fd, 0) << std::strerror(errno);
    held_.push_back(fd);
  }

  // The report of the first read meeting the end of input, with the
  // message file at `path`: it must end with 252, promptly.
  static void expectUnreadable(const std::string& path) {
    LiveOptions o;
    o.env["NIWELAK_MSG"] = path;
    LiveProgram program(o);
    program.closeInput();
    ASSERT_EQ(program.wait(), 252) << "-1 means the report hangs on its message file";
    EXPECT_EQ(program.err(),
              "\r\nError at line 245 in NIWELAKA  Error number -1\r\nError in reading error messages file\r\n");
    ASSERT_GE(program.out().size(), 2u);
    EXPECT_EQ(program.out().substr(program.out().size() - 2), "\r\n");
  }

  std::string dir_;
  std::vector<int> held_;
};

TEST_F(MessageFileNode, FifoEndsWith252) {
  {
    SCOPED_TRACE("a FIFO nobody writes to");
    ASSERT_EQ(mkfifo(node("lonely").c_str(), 0600), 0);
    expectUnreadable(node("lonely"));
  }
  {
    SCOPED_TRACE("a FIFO whose writer never writes");
    ASSERT_EQ(mkfifo(node("silent").c_str(), 0600), 0);
    // Read and write: the open does not wait, and the FIFO has a writer.
    hold(open(node("silent").c_str(), O_RDWR | O_NONBLOCK));
    expectUnreadable(node("silent"));
  }
  {
    SCOPED_TRACE("a FIFO that holds a whole message file");
    ASSERT_EQ(mkfifo(node("full").c_str(), 0600), 0);
    const int fd = open(node("full").c_str(), O_RDWR | O_NONBLOCK);
    hold(fd);
    const std::string content = messageRecord("2", "first") + messageRecord("-1", "End of input");
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    expectUnreadable(node("full"));
  }
}

TEST_F(MessageFileNode, SocketEndsWith252) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  hold(fd);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = node("sock");
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ASSERT_EQ(listen(fd, 1), 0);
  expectUnreadable(path);
}

TEST_F(MessageFileNode, DeviceEndsWith252) {
  // A terminal of the test's own, whose other side is held open and never
  // typed on: a read of it would wait for ever.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::cout << "no terminal can be made here (" << std::strerror(errno) << "): its case is left out\n";
    if (master >= 0) close(master);
  } else {
    hold(master);
    struct stat terminal {};
    ASSERT_EQ(stat(ptsname(master), &terminal), 0);
    {
      // The terminal's own node: a copy of it elsewhere refuses to open.
      SCOPED_TRACE("a terminal nobody types on");
      ASSERT_EQ(symlink(ptsname(master), node("terminal").c_str()), 0);
      expectUnreadable(node("terminal"));
    }
    {
      SCOPED_TRACE("a terminal that refuses to open");
      if (mknod(node("copied-terminal").c_str(), S_IFCHR | 0600, terminal.st_rdev) == 0) {
        expectUnreadable(node("copied-terminal"));
      }
    }
  }
  struct Device {
    const char* name;
    dev_t number;
  };
  const Device devices[] = {
      {"null", makedev(1, 3)},  // empty at once
      {"zero", makedev(1, 5)},  // endless zero bytes
  };
  for (const Device& d : devices) {
    SCOPED_TRACE(d.name);
    if (mknod(node(d.name).c_str(), S_IFCHR | 0600, d.number) != 0) {
      GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
    }
    expectUnreadable(node(d.name));
  }
}

TEST(Frame, ShippedMessageFileHasTheTextOfEveryReport) {
  Options o;
  o.env["NIWELAK_MSG"] = NIWELAK_MESSAGE_FILE;
  const ProgramRun run = runProgram("", o);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err.rfind("\r\nError at line 245 in NIWELAKA  Error number -1\r\n      ", 0), 0u) << run.err;
  // And it is found without the variable, beside the program.
  Options byDefault;
  byDefault.unsetEnv = {"NIWELAK_MSG"};
  EXPECT_EQ(runProgram("", byDefault).err, run.err);
}

TEST(Frame, ClosedStandardOutputIsReported) {
  Options o = withoutMessages();
  o.closeStdout = true;
  const ProgramRun run = runProgram(answers({"0"}), o);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err.rfind("\r\nError at line ", 0), 0u);
  EXPECT_NE(run.err.find("Error number 3032"), std::string::npos) << run.err;
  // The console never writes into the results file in its place.
  EXPECT_EQ(run.results, "");
}

TEST(Frame, TypicalPassEndsWithTheClosingBanner) {
  const ProgramRun run = runProgram(answers(typicalPassAnswers()), withoutMessages());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string stars(70, '*');
  const std::string banner = "\r\n\r\n\r\n" + stars + "\r\n" + stars + "\r\n   KONIEC OBLICZEN\r\n" + stars +
                             "\r\n" + stars + "\r\n\r\n";
  ASSERT_GE(run.out.size(), banner.size());
  EXPECT_EQ(run.out.substr(run.out.size() - banner.size()), banner);
}

TEST(Frame, AnyDecisionButOneStartsANewPass) {
  for (const char* again : {"0", "2", "-1"}) {
    std::vector<std::string> a = typicalPassAnswers();
    a.back() = again;
    const std::vector<std::string> second = typicalPassAnswers();
    a.insert(a.end(), second.begin(), second.end());
    const ProgramRun run = runProgram(answers(a), withoutMessages());
    EXPECT_EQ(run.exitCode, 0) << again << run.err;
    const std::string stars(70, '*');
    // The second row of asterisks loses its first one to carriage control.
    const std::string restart = "\r\n\r\n\r\n" + stars + "\r\n" + stars.substr(1) +
                                "\r\n   ROZPOCZYNAMY OBLICZENIA OD NOWA !!!\r\n" + stars + "\r\n" + stars.substr(1) +
                                "\r\n";
    EXPECT_EQ(countOf(run.out, restart), 1u) << again;
    EXPECT_EQ(countOf(run.out, "Program NIWELAK"), 2u) << again;
  }
}

}  // namespace
}  // namespace niwelak::e2e
