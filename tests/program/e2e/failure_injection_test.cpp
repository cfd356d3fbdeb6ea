// The program in an environment that fails: output that cannot be written,
// a results file that cannot be created or grows past what the system
// allows, the interrupt key in the middle of a listing, input that ends at
// any question, and input that is not what a keyboard sends.  Whatever
// happens, the program must end with its report and exit code, promptly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program/e2e/live_program.h"
#include "program/e2e/run_program.h"
#include "program/e2e/typical_pass.h"

namespace niwelak::e2e {
namespace {

std::string reportAt(int statement, int error) {
  return "\r\nError at line " + std::to_string(statement) + " in NIWELAKA  Error number " + std::to_string(error) +
         "\r\n";
}

// The answers of the typical pass up to (not including) the answer to the
// read with this statement number.
Answers typicalUpTo(int statement) {
  static const int reads[] = {245, 252, 260, 268, 275, 346, 411, 432, 481, 542, 576, 614, 706};
  Answers all = typicalPassAnswers();
  Answers head;
  for (std::size_t k = 0; k < all.size() && reads[k] != statement; ++k) head.push_back(all[k]);
  return head;
}

// --- output that cannot be written --------------------------------------

TEST(FailingOutput, PipeWithoutReaderFromTheStart) {
  LiveOptions o;
  o.outputReaderGone = true;
  LiveProgram program(o);
  program.type(answers(typicalPassAnswers()));
  program.closeInput();
  ASSERT_EQ(program.wait(), 255) << "the program hung or died of the signal";
  // The first record is the title's empty record: its CR LF fails.
  const std::string err = program.err();
  EXPECT_EQ(err.rfind("\r\nError at line ", 0), 0u) << err;
  EXPECT_NE(err.find("Error number 3032\r\n"), std::string::npos) << err;
  // Console records never go to the results file instead.
  EXPECT_EQ(program.fileText("NIWZBIOR.WYN"), "");
}

TEST(FailingOutput, ReaderGoesAwayInTheMiddleOfThePass) {
  LiveProgram program;
  ASSERT_TRUE(program.readUntil("IST (0 lub 1)"));
  program.closeOutput();
  // The next question's records fail, whichever byte of them comes first.
  program.type(answers({"0"}));
  ASSERT_EQ(program.wait(), 255) << "the program hung or died of the signal";
  const std::string err = program.err();
  EXPECT_EQ(err.rfind("\r\nError at line ", 0), 0u) << err;
  const bool reported = err.find("Error number 3032\r\n") != std::string::npos ||
                        err.find("Error number 3033\r\n") != std::string::npos;
  EXPECT_TRUE(reported) << err;
}

TEST(FailingOutput, ReaderGoesAwayDuringTheListing) {
  Answers a = typicalPassAnswers();
  a[11] = "1";  // list the realization
  LiveOptions o;
  o.pipeSize = 4096;
  LiveProgram program(o);
  program.type(answers(a));
  program.closeInput();
  ASSERT_TRUE(program.readUntil("\r\nIY =")) << program.out();
  program.closeOutput();
  ASSERT_EQ(program.wait(), 255);
  const std::string err = program.err();
  const bool reported = err.find("Error number 3032\r\n") != std::string::npos ||
                        err.find("Error number 3033\r\n") != std::string::npos;
  EXPECT_TRUE(reported) << err;
  // The pass stopped before its block.
  EXPECT_EQ(program.fileText("NIWZBIOR.WYN"), "");
}

// --- the results file ------------------------------------------------------

TEST(FailingResultsFile, PathThatCannotBeCreatedIs3012) {
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"below a regular file", "plain-file/NIWZBIOR.WYN"},
      {"in a directory that does not exist", "no/such/dir/NIWZBIOR.WYN"},
      {"in a file system that takes no files", "/proc/niwelak-results"},
      {"an empty path", ""},
      {"a name longer than the file system takes", std::string(300, 'N') + ".WYN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o = withoutMessages();
    o.files["plain-file"] = "x";
    o.env["NIWZBIOR.WYN"] = c.path;
    const ProgramRun run = runProgram(answers({"0"}), o);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.err, reportAt(186, 3012));
    EXPECT_EQ(run.out, "");
  }
}

TEST(FailingResultsFile, ReadOnlyDirectoryIs3012) {
  char pattern[] = "/tmp/niwelak-ro-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  chmod(pattern, 0500);
  Options o = withoutMessages();
  o.env["NIWZBIOR.WYN"] = std::string(pattern) + "/NIWZBIOR.WYN";
  o.withoutPermissionOverride = true;
  const ProgramRun run = runProgram(answers({"0"}), o);
  chmod(pattern, 0700);
  const bool created = std::filesystem::exists(std::string(pattern) + "/NIWZBIOR.WYN");
  std::filesystem::remove_all(pattern);
  if (run.exitCode == CANNOT_DROP_OVERRIDE) GTEST_SKIP() << "the superuser's power over permissions cannot be dropped here";
  EXPECT_FALSE(created);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, reportAt(186, 3012));
}

// Under a file-size limit (ulimit -f) the write that reaches it fails like
// one on a full disk: the report of a failed record, with its message line,
// never the size-limit signal with no report at all.  The child starts with
// that signal at its default, as a shell leaves it.
TEST(FailingResultsFile, WriteBeyondTheFileSizeLimitIsReportedAsAFailedRecord) {
  LiveOptions o;
  o.fileSizeLimit = 20000;
  o.env["NIWELAK_MSG"] = NIWELAK_MESSAGE_FILE;
  LiveProgram program(o);
  program.type(answers(typicalPassAnswers()));
  program.closeInput();
  ASSERT_EQ(program.wait(), 255) << "128 + 25 is the size-limit signal";
  // The typical pass's results file begins with a 50-byte record and then
  // one 79-byte record per spline interval: byte 20000 falls in the 253rd,
  // written by statement 622.
  EXPECT_EQ(program.err(), "\r\nError at line 622 in NIWELAKA  Error number 3033\r\n"
                           "      Output record could not be written\r\n");
  // What was written before stays, up to the limit.
  const std::string results = program.fileText("NIWZBIOR.WYN");
  EXPECT_EQ(results.size(), 20000u);
  EXPECT_EQ(records(results).size(), 254u);
  // The decision was never asked and the console line was ended.
  EXPECT_EQ(program.out().find("KONIEC OBLICZEN"), std::string::npos);
  ASSERT_GE(program.out().size(), 2u);
  EXPECT_EQ(program.out().substr(program.out().size() - 2), "\r\n");
}

// --- the interrupt key ---------------------------------------------------------

TEST(InterruptKey, DuringTheListingKeepsWhatWasWritten) {
  Answers a = typicalPassAnswers();
  a[11] = "1";
  LiveOptions o;
  o.pipeSize = 4096;  // the listing fills the pipe, so the program blocks inside it
  LiveProgram program(o);
  program.type(answers(a));
  // Read the listing's head and its first three records whole.
  const std::string head = "\r\nIY =    1\r\n----------";
  ASSERT_TRUE(program.readUntil(head)) << program.out();
  const std::size_t endsSoFar = e2e::countOf(program.out(), "\r\n");
  ASSERT_TRUE(program.readUntil("\r\n", endsSoFar + 4)) << program.out();
  // Stop reading: with no reader the listing cannot end (one trace of it
  // is many times the pipe), so the interrupt key reaches the program
  // inside it whenever it arrives, in a write or between two.
  kill(program.pid(), SIGINT);
  ASSERT_EQ(program.wait(), 254);
  EXPECT_EQ(program.err(), "\r\nExecution terminated because of CTRL-BREAK\r\n");
  const std::string& out = program.out();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  // The listing was cut off: it had started but the statistics never came.
  EXPECT_EQ(out.find("Parametry statystyczne 2 realizacji"), std::string::npos);
  // Every listed line that arrived whole is a listing line of six E12.5
  // fields, touching when negative.
  const std::size_t start = out.find(head);
  ASSERT_NE(start, std::string::npos);
  const std::vector<std::string> lines = records(out.substr(start + head.size() + 2));
  ASSERT_GE(lines.size(), 3u);
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    if (lines[k].empty() || lines[k].find("IY =") != std::string::npos || lines[k].rfind("--", 0) == 0) continue;
    EXPECT_EQ(lines[k].size() % 12, 0u);
    EXPECT_NE(lines[k].find("E"), std::string::npos);
  }
  // The results block comes after the listing: nothing of it was written.
  EXPECT_TRUE(program.fileExists("NIWZBIOR.WYN"));
  EXPECT_EQ(program.fileText("NIWZBIOR.WYN"), "");
}

TEST(InterruptKey, WhileTheProgramWaitsInTheMiddleOfAPairOfValues) {
  // The band read has its first value and waits for the second.
  LiveProgram program;
  program.type(answers({"0", "0", "1", "1", "0.5"}));
  ASSERT_TRUE(program.readUntil("( wart. stand. = 100.   [m] )"));
  ASSERT_TRUE(program.awaitInputRead());
  kill(program.pid(), SIGINT);
  ASSERT_EQ(program.wait(), 254);
  EXPECT_EQ(program.err(), "\r\nExecution terminated because of CTRL-BREAK\r\n");
}

// --- input that ends or is not what a keyboard sends ---------------------------

struct InputCase {
  const char* what;
  std::string input;
  std::string err;
};

TEST(HostileInput, EndsAtEveryKindOfQuestion) {
  const Answers decided = typicalUpTo(706);
  const InputCase cases[] = {
      // End of input where a value is needed: -1, at every read that the
      // dialogue tests do not reach.
      {"spectrum display question", answers(typicalUpTo(576)), reportAt(576, -1)},
      {"listing question", answers(typicalUpTo(614)), reportAt(614, -1)},
      {"decision", answers(decided), reportAt(706, -1)},
      {"Ctrl-Z at the decision", answers(decided) + "\x1a\r\n", reportAt(706, -1)},
      {"Ctrl-Z with more after it", answers(typicalUpTo(432)) + "\x1a" + "1\r\n6\r\n", reportAt(432, -1)},
      // Input ending inside a line: 3023, for an integer, a real and a pair.
      {"integer without line end", answers(decided) + "1", reportAt(706, 3023)},
      {"real without line end", answers(typicalUpTo(268)) + "0.1", reportAt(268, 3023)},
      {"pair without line end", answers({"1", "1"}) + "0.1 0.7", reportAt(290, 3023)},
      {"pair with its second value missing", answers({"1", "1", "0.1"}), reportAt(290, -1)},
      {"pair ending inside the second line", answers({"1", "1", "0.1"}) + "0.7", reportAt(290, 3023)},
      {"CR as the last byte", answers(typicalUpTo(252)) + "1\r", reportAt(252, 3023)},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = runProgram(c.input, withoutMessages());
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.err, c.err);
    ASSERT_GE(run.out.size(), 2u);
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
  }
}

TEST(HostileInput, BytesNoKeyboardSends) {
  const Answers toSla = typicalUpTo(268);
  const InputCase cases[] = {
      {"NUL in an integer", std::string("0\0\r\n", 4), reportAt(245, 2514)},
      {"NUL before an integer", std::string("\0 0\r\n", 5), reportAt(245, 2514)},
      {"CR without LF inside an answer", "0\r1\r\n", reportAt(245, 2514)},
      {"two CRs before the LF", "0\r\r\n", reportAt(245, 2514)},
      {"byte above 127 in an integer", "0\xb3\r\n", reportAt(245, 2514)},
      {"UTF-8 letter for an integer", "\xc3\xb3\r\n", reportAt(245, 2514)},
      {"byte above 127 in a real", answers(toSla) + "0.1\xff\r\n", reportAt(268, 2519)},
      {"NUL in a real", answers(toSla) + std::string("0.\0" "1\r\n", 6), reportAt(268, 2519)},
      {"Ctrl-Z after a value", "0\x1a\r\n", reportAt(245, 2514)},
      {"form feed is no separator", "0\f\r\n", reportAt(245, 2514)},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = runProgram(c.input, withoutMessages());
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(HostileInput, TabsAndBareLineFeedsAreAccepted) {
  // Tabs separate values like blanks; a bare LF ends a line like CR LF.
  std::string input;
  for (const std::string& a : typicalPassAnswers()) input += "\t" + a + "\t\n";
  const ProgramRun run = runProgram(input, withoutMessages());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("KONIEC OBLICZEN"), std::string::npos);
  const ProgramRun pair = runProgram("1\n1\n0.1\t0.7\n1\n", withoutMessages());
  EXPECT_EQ(pair.exitCode, 0) << pair.err;
  EXPECT_NE(pair.out.find("\r\nDEY =      0.7000000 [m]"), std::string::npos);
}

TEST(HostileInput, MegabyteLineIsRefusedWithoutWaitingForItsEnd) {
  // The line never ends: the program must not wait for its LF, nor keep it.
  LiveProgram program;
  const std::string chunk(64 * 1024, '7');
  for (int k = 0; k < 16; ++k) {
    if (!program.type(chunk)) break;
  }
  ASSERT_EQ(program.wait(10000), 255) << "still waiting for the end of the line";
  EXPECT_EQ(program.err(), reportAt(245, 3024));
}

TEST(HostileInput, MemoryDoesNotGrowWithTheLengthOfALine) {
  auto peakFor = [](std::size_t length) {
    LiveProgram program;
    const std::string chunk(64 * 1024, '1');
    for (std::size_t sent = 0; sent < length; sent += chunk.size()) {
      if (!program.type(chunk)) break;
    }
    program.type("\r\n");
    program.closeInput();
    EXPECT_EQ(program.wait(), 255);
    EXPECT_EQ(program.err(), reportAt(245, 3024));
    return program.peakKilobytes();
  };
  const long oneMegabyte = peakFor(1 << 20);
  const long thirtyTwoMegabytes = peakFor(32u << 20);
  EXPECT_GT(oneMegabyte, 0);
  // A record is at most 1024 characters; the rest of a line is dropped as it
  // comes.  Allow for noise, not for the line.
  EXPECT_LT(thirtyTwoMegabytes, oneMegabyte + 4096) << oneMegabyte << " kB against " << thirtyTwoMegabytes << " kB";
}

}  // namespace
}  // namespace niwelak::e2e
