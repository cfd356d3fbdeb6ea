// The settings read at start: the record-length switch and the environment
// lookup of file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/textio/file_name_lookup.h"
#include "program/textio/record_length_switch.h"

namespace niwelak {
namespace {

struct SwitchCase {
  std::vector<const char*> args;
  int error;
  int length;  // expected length when error is 0
};

TEST(RecordLengthSwitch, ScansTheJoinedArguments) {
  const SwitchCase cases[] = {
      {{}, 0, 1024},
      {{"/R", "200"}, 0, 200},
      {{"/r200"}, 0, 200},
      {{"/R  7"}, 0, 7},
      {{"x/R12y"}, 0, 12},
      {{"/R", "/R", "300"}, 0, 300},  // a switch without digits is ignored
      {{"/Rx", "/R9"}, 0, 9},
      {{"/R", "65527"}, 0, 65527},
      {{"/R", "0"}, 3070, 0},
      {{"/R", "2147483648"}, 3070, 0},
      {{"/R", "2147483647"}, 3088, 0},
      {{"/R", "65528"}, 3088, 0},
      {{"/R", "1", "/R", "0"}, 0, 1},  // only the first counts
  };
  for (const SwitchCase& c : cases) {
    std::vector<const char*> argv{"niwelak"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    int length = 1024;
    const int error = parseRecordLengthSwitch(static_cast<int>(argv.size()), argv.data(), length);
    EXPECT_EQ(error, c.error) << (c.args.empty() ? "" : c.args[0]);
    if (error == 0) {
      EXPECT_EQ(length, c.length);
    }
  }
}

struct LookupCase {
  std::vector<std::string> environment;
  const char* expected;
};

TEST(FileNameLookup, ExactNameWinsThenFirstLooseMatch) {
  const LookupCase cases[] = {
      {{"HOME=/root"}, "NIWZBIOR.WYN"},
      {{"NIWZBIOR.WYN=/tmp/a"}, "/tmp/a"},
      {{"NIWZBIOR.WYN=   /tmp/a "}, "/tmp/a "},  // leading blanks skipped only
      {{"niwzbior.wyn=/tmp/b", "NIWZBIOR.WYN=/tmp/a"}, "/tmp/a"},
      {{"niwzbior.wyn=/tmp/b", "Niwzbior.Wyn=/tmp/c"}, "/tmp/b"},
      {{"NIWZBIOR.WYN  =/tmp/d"}, "/tmp/d"},
      {{"NIWZBIOR.WY=/tmp/e"}, "NIWZBIOR.WYN"},
      {{"NIWZBIOR.WYN="}, ""},
  };
  for (const LookupCase& c : cases) {
    std::vector<std::string> storage = c.environment;
    std::vector<char*> env;
    for (std::string& e : storage) env.push_back(e.data());
    env.push_back(nullptr);
    EXPECT_EQ(resolveFilePath("NIWZBIOR.WYN", env.data()), c.expected) << c.environment[0];
  }
}

// Only the ASCII letters fold: a byte that some locale or a careless mask
// would take for an I, or punctuation one bit away from the dot, matches
// nothing.
TEST(FileNameLookup, OnlyAsciiLettersFoldCase) {
  const LookupCase cases[] = {
      {{"nIwZbIoR.wYn=/tmp/a"}, "/tmp/a"},
      {{"N\xCDWZBIOR.WYN=/tmp/b"}, "NIWZBIOR.WYN"},      // Latin-1 capital I with acute
      {{"N\xFDWZBIOR.WYN=/tmp/c"}, "NIWZBIOR.WYN"},      // Latin-5 dotless i
      {{"N\xC9WZBIOR.WYN=/tmp/d"}, "NIWZBIOR.WYN"},      // 0xC9 & 0x5F is 'I'
      {{"N\xC4\xB1WZBIOR.WYN=/tmp/e"}, "NIWZBIOR.WYN"},  // UTF-8 dotless i
      {{"NIWZBIOR\x0EWYN=/tmp/f"}, "NIWZBIOR.WYN"},      // '.' with bit 5 cleared
      {{"NIWZBIOR\x0EWYN=/tmp/f", "niwzbior.wyn=/tmp/g"}, "/tmp/g"},
  };
  for (const LookupCase& c : cases) {
    std::vector<std::string> storage = c.environment;
    std::vector<char*> env;
    for (std::string& e : storage) env.push_back(e.data());
    env.push_back(nullptr);
    EXPECT_EQ(resolveFilePath("NIWZBIOR.WYN", env.data()), c.expected) << c.environment[0];
  }
}

}  // namespace
}  // namespace niwelak
