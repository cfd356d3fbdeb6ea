/*
 * Reads a results file of two blocks and checks its values, then damages the same text in many
 * ways and checks what the reader says. Broken structure ends in file.error with a line and a
 * message, while a field printed as asterisks is only listed in file.unreadable and the reading
 * goes on. To bound the memory a reading asks for, the global operator new is replaced for the
 * whole program and records the largest request while a flag is set. The last tests cover
 * expandFormat, which turns a format text into one template per record.
 */
#include "library/formats/results_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <regex>

#include "library/formats/record_template.h"
#include "library/formats/results_formats.h"
#include "tests/tool/tool_fixtures.h"

namespace {

// The largest single request made of the allocator while a reading is
// watched.
std::atomic<bool> watchingAllocations{false};
// Both variables are atomic because any thread may allocate, and they are initialized at compile
// time, so allocations made before main find them ready.
std::atomic<std::size_t> largestAllocation{0};

}  // namespace

// This measures the largest single request, not the sum, which is enough to catch a table sized
// from a claimed count. Nothing in here may allocate through new, or it would call itself.
void* operator new(std::size_t size) {
  if (watchingAllocations.load(std::memory_order_relaxed)) {
    std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
    // When another thread changes the maximum first, the failed exchange loads the new value into
    // largest, so the loop ends as soon as a larger request is on record.
    while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
    }
  }
  // malloc(0) may return null, which would be taken for exhausted memory, so one byte is asked for
  // instead.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// GCC takes the free of a replaced delete, once inlined, for one that does
// not match its new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// The memory comes from malloc, so both forms of delete, with and without a size, have to hand it
// to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace niwelak::internal {
namespace {

using testing::firstLines;
using testing::fixture;
using testing::lineOf;
using testing::replaceLine;

// two_blocks.wyn: two blocks of four intervals each.  The first (IST = 0,
// filter on, code 6) fills lines 1 to 83; the second (IST = 2) lines 84 to
// 143, with X(2) on line 112 and ALX on line 128 printed as asterisks.
constexpr int FIRST_PROFILE_LINE = 28;

TEST(ResultsReader, ReadsBothBlocksOfTheFixture) {
  const ResultsFile file = readResultsFile(fixture("two_blocks.wyn"));
  // The text after << is evaluated only when the assertion fails, so the error is not dereferenced
  // when there is none.
  ASSERT_FALSE(file.error) << file.error->line << ": " << file.error->message;
  ASSERT_EQ(file.blocks.size(), 2u);

  const ResultsBlock& b = file.blocks[0];
  EXPECT_EQ(b.firstLine, 1);
  EXPECT_EQ(b.lastLine, 83);
  EXPECT_EQ(b.NSPL.asInteger(), 4);
  EXPECT_DOUBLE_EQ(b.H.value, 0.100000001);
  ASSERT_EQ(b.WPRDX.size(), 4u);
  EXPECT_DOUBLE_EQ(b.WPRDX[0].AK.value, 1.23456789);
  EXPECT_DOUBLE_EQ(b.WPRDX[0].BK.value, -0.987654321e-3);
  EXPECT_DOUBLE_EQ(b.WPRDX[1].CK.value, -0.1);
  EXPECT_DOUBLE_EQ(b.WPRDX[3].DK.value, 0.0);
  EXPECT_EQ(b.WPRDX[2].line, 4);
  EXPECT_DOUBLE_EQ(b.SLA.value, 0.1);
  // The block holds H twice, and each is kept as printed: 0.100000001 above and 0.1 here.
  EXPECT_DOUBLE_EQ(b.Hagain.value, 0.1);
  EXPECT_DOUBLE_EQ(b.mean.value, 0.00625);
  EXPECT_DOUBLE_EQ(b.standardDeviation.value, 0.009601432);
  EXPECT_DOUBLE_EQ(b.minimum.value, -0.005);
  EXPECT_DOUBLE_EQ(b.maximum.value, 0.02);
  ASSERT_EQ(b.profile.size(), 4u);
  EXPECT_EQ(b.profile[0].line, FIRST_PROFILE_LINE);
  EXPECT_DOUBLE_EQ(b.profile[2].XOD.value, 0.2);
  EXPECT_DOUBLE_EQ(b.profile[2].X.value, -0.005);
  EXPECT_EQ(b.IST.asInteger(), 0);
  ASSERT_TRUE(b.IFILTR);
  EXPECT_EQ(b.IFILTR->asInteger(), 1);
  EXPECT_EQ(b.NX.asInteger(), 1024);
  EXPECT_EQ(b.NY.asInteger(), 2);
  EXPECT_DOUBLE_EQ(b.ALX.value, 102.3);
  ASSERT_TRUE(b.statistical);
  const StatisticalDescription& d = *b.statistical;
  EXPECT_EQ(d.NRKOD.asInteger(), 6);
  EXPECT_DOUBLE_EQ(d.WE.value, 2.1800001);
  EXPECT_DOUBLE_EQ(d.GWM0.value, 6.0e-6);
  EXPECT_DOUBLE_EQ(d.WKO.value, 0.2);
  // The expected numbers agree with one another: ND is 1024 / 2 + 1 = 513, DOMEGA is 2 pi / (1024
  // * 0.1) = 0.0613592, OMODD is 2 pi / WU = 0.0628319 and OMODG is 2 pi / WL, about 62.83. A
  // change to the fixture should keep them so.
  EXPECT_EQ(d.ND.asInteger(), 513);
  EXPECT_DOUBLE_EQ(d.DOMEGA.value, 0.0613592);
  EXPECT_DOUBLE_EQ(d.WL.value, 0.1);
  EXPECT_DOUBLE_EQ(d.WU.value, 100.0);
  EXPECT_DOUBLE_EQ(d.DF2.value, 100.0);
  EXPECT_DOUBLE_EQ(d.OMODD.value, 0.0628319);
  EXPECT_DOUBLE_EQ(d.OMODG.value, 62.8318558);

  const ResultsBlock& second = file.blocks[1];
  EXPECT_EQ(second.firstLine, 84);
  EXPECT_EQ(second.IST.asInteger(), 2);
  // The filter flag and the statistical description are optional parts, left empty in a block that
  // does not print them.
  EXPECT_FALSE(second.IFILTR);
  EXPECT_FALSE(second.statistical);
  EXPECT_DOUBLE_EQ(second.DEX.value, 0.1);
}

TEST(ResultsReader, ReportsFieldsOfAsterisksWithoutGuessingAValue) {
  const ResultsFile file = readResultsFile(fixture("two_blocks.wyn"));
  ASSERT_FALSE(file.error);
  ASSERT_EQ(file.unreadable.size(), 2u);
  // Names count from 1 as in the file, indices from 0, so X(2) is profile[1].
  EXPECT_EQ(file.unreadable[0].name, "X(2)");
  EXPECT_EQ(file.unreadable[0].line, 112);
  EXPECT_EQ(file.unreadable[1].line, 128);
  EXPECT_EQ(file.unreadable[0].column, 17);
  EXPECT_EQ(file.unreadable[1].name, "ALX");
  EXPECT_EQ(file.unreadable[1].state, FieldState::Asterisks);
  EXPECT_FALSE(file.blocks[1].profile[1].X.known());
  EXPECT_FALSE(file.blocks[1].ALX.known());
  // An unreadable field does not spoil its neighbour on the same line.
  EXPECT_TRUE(file.blocks[1].profile[1].XOD.known());
}

TEST(ResultsReader, BareLineFeedsReadLikeCarriageReturnLineFeeds) {
  const std::string text = fixture("two_blocks.wyn");
  const ResultsFile crlf = readResultsFile(text);
  const ResultsFile lf = readResultsFile(testing::withBareLineFeeds(text));
  ASSERT_FALSE(lf.error) << lf.error->line << ": " << lf.error->message;
  ASSERT_EQ(lf.blocks.size(), crlf.blocks.size());
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lf.blocks[0].profile[i].X.value, crlf.blocks[0].profile[i].X.value);
    // Line numbers must not depend on the kind of line end, since messages refer to them.
    EXPECT_EQ(lf.blocks[0].profile[i].line, crlf.blocks[0].profile[i].line);
  }
  // The last line may also lack its terminator, and blank lines may follow.
  const std::string unterminated = text.substr(0, text.size() - 4);  // drops "\r\n" twice: the last empty record
  EXPECT_FALSE(readResultsFile(unterminated).error);
  EXPECT_FALSE(readResultsFile(text + "\r\n  \r\n").error);
}

struct Damage {
  const char* name;
  int line;                 // the line to replace, or 0 to cut the file
  const char* replacement;  // the new text of the line, or the count of lines kept when cutting
  int keepLines;
  int expectedLine;
  const char* expectedText;
};

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, NamesTheLineAndWhatWasExpected) {
  const Damage& d = GetParam();
  const std::string text = fixture("two_blocks.wyn");
  const std::string damaged = d.line > 0 ? replaceLine(text, d.line, d.replacement) : firstLines(text, d.keepLines);
  const ResultsFile file = readResultsFile(damaged);
  ASSERT_TRUE(file.error);
  EXPECT_EQ(file.error->line, d.expectedLine) << file.error->message;
  EXPECT_NE(file.error->message.find(d.expectedText), std::string::npos) << file.error->message;
}

INSTANTIATE_TEST_SUITE_P(
    ResultsReader, DamagedFile,
    ::testing::Values(
        Damage{"CutInsideTheProfile", 0, "", 29, 30,
               "the file ends here; expected two numbers XOD(3) and X(3), the abscissa and height of node 3 of 4 of "
               "the profile"},
        Damage{"CutInsideTheSummary", 0, "", 45, 46,
               "the file ends here; expected the text \"    ALX =\", a number ALX and the text \" [m]\", the grid "
               "parameters"},
        Damage{"CutInsideTheSecondBlock", 0, "", 112, 113, "node 3 of 4 of the profile"},
        Damage{"CutInsideTheSplineTable", 0, "", 3, 4,
               "the file ends here; expected four numbers AK(3), BK(3), CK(3) and DK(3), the spline coefficients of "
               "interval 3 of 4"},
        Damage{"LettersInAHeight", FIRST_PROFILE_LINE + 1, "   0.1000000E+00  0.2000O00E-01", 0,
               FIRST_PROFILE_LINE + 1, "expected a number in exponent form (X(2)) in columns 17-31"},
        Damage{"ChangedLiteral", 13, "  \" KROK PRZYROSTU ODCIETEJ H= \"      0.1000000 \" (M)\"", 0, 13,
               "first difference in column 2"},
        Damage{"NoIntervals", 1, "        0.00000000000       0         0.10000000100", 0, 1,
               "NSPL in columns 24-29 must be a count"},
        Damage{"IntervalsAsAsterisks", 1, "        0.00000000000  ******         0.10000000100", 0, 1,
               "NSPL in columns 24-29"},
        Damage{"TextAfterTheRecord", 2,
               "  0.123456789000E+01-0.987654321000E-03 0.500000000000E-01 0.100000000000E-01  x", 0, 2,
               "found a longer line"},
        Damage{"MissingIfiltrLine", 35, " Polowa dlugosci sladu pneumatyka w warunkach  statycznych", 0, 35,
               "the IFILTR line"},
        Damage{"ControlCharacters", 3, "\x01\x02\xff", 0, 3, "\\x01\\x02\\xFF"},
        Damage{"NotAResultsFile", 1, "hello", 0, 1, "the first line of a block"}),
    [](const auto& info) { return std::string(info.param.name); });

// Wherever a file breaks off, the message says in words what the next
// line should have held: numbers by name, fixed texts as they stand, and
// never a field descriptor such as <E15.7> or a format text such as (1X,...).
TEST(ResultsReader, EveryCutIsDescribedInWords) {
  const std::string text = fixture("two_blocks.wyn");
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  // The three alternatives catch a descriptor in angle brackets such as <E15, a skip such as (1X,
  // and a bare width such as E15.7.
  const std::regex notation(R"(<[IFE][0-9]|\([0-9]*X,|[IFE][0-9]+\.[0-9]+)");
  // Keeping nothing is a different error, tested with the empty input, so the cuts start at one
  // line. The last line is an empty record the reader can do without, so a cut there would report
  // nothing.
  for (int kept = 1; kept < lines - 1; ++kept) {
    const ResultsFile file = readResultsFile(firstLines(text, kept));
    if (!file.error) continue;  // cut between the blocks
    const std::string& m = file.error->message;
    EXPECT_EQ(file.error->line, kept + 1) << m;
    EXPECT_EQ(m.rfind("the file ends here; expected ", 0), 0u) << kept << ": " << m;
    EXPECT_FALSE(std::regex_search(m, notation)) << kept << ": " << m;
    // Each line names what it is part of, after the comma.
    EXPECT_NE(m.find(", the "), std::string::npos) << kept << ": " << m;
  }
}

// What a reading costs follows what the text holds, not the count of
// intervals its first line claims: NSPL's six columns can claim 999999.
TEST(ResultsReader, MemoryFollowsTheTextNotTheCountItClaims) {
  // The 999999 fills columns 24 to 29, the full width of NSPL.
  const std::string claim = "        0.00000000000  999999         0.10000000100";
  const struct {
    const char* name;
    std::string text;
    int expectedLine;
  } cases[] = {
      {"one line", claim + "\r\n", 2},
      {"a whole file", replaceLine(fixture("two_blocks.wyn"), 1, claim), 6},
  };
  for (const auto& c : cases) {
    // The maximum is cleared before the watch begins, and the watch ends before the assertions, so
    // that only the reader's own requests count.
    largestAllocation = 0;
    watchingAllocations = true;
    const ResultsFile file = readResultsFile(c.text);
    watchingAllocations = false;
    ASSERT_TRUE(file.error) << c.name;
    EXPECT_EQ(file.error->line, c.expectedLine) << c.name << ": " << file.error->message;
    // The text's own size, with room for what a line becomes; a million
    // intervals would take some hundred megabytes.
    EXPECT_LT(largestAllocation.load(), 64 * c.text.size() + 16384) << c.name;
  }
}

TEST(ResultsReader, EmptyInputIsAnError) {
  for (const char* text : {"", "\r\n", "   \n\n"}) {
    const ResultsFile file = readResultsFile(text);
    ASSERT_TRUE(file.error);
    EXPECT_EQ(file.error->line, 1);
    EXPECT_NE(file.error->message.find("no block"), std::string::npos);
  }
}

// Whatever the bytes, the reader returns: blocks or an error, never a crash.
TEST(ResultsReader, SurvivesRandomDamage) {
  const std::string text = fixture("two_blocks.wyn");
  // The fixed seed gives the same damage on every run, so a failing trial can be repeated.
  std::mt19937 random(12345);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string damaged = text;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The remainder needs text that is not empty; the check at the end of the loop sees to that.
      const std::size_t at = random() % damaged.size();
      switch (random() % 3) {
        case 0:
          damaged[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          // erase stops at the end of the text by itself, so a count that reaches past it is
          // allowed.
          damaged.erase(at, 1 + random() % 40);
          break;
        default:
          damaged.resize(at);
          break;
      }
      // Cutting at offset 0 leaves nothing, and the next edit would take a remainder by zero.
      if (damaged.empty()) break;
    }
    const ResultsFile file = readResultsFile(damaged);
    // Damage may fall where it changes only a digit, so a reading without error is allowed, but it
    // must have found a block.
    if (!file.error) {
      EXPECT_FALSE(file.blocks.empty());
    }
  }
}

TEST(ResultsReader, MissingFileIsAnErrorAtLineZero) {
  const ResultsFile file = readResultsFileAt("/nonexistent/NIWZBIOR.WYN");
  ASSERT_TRUE(file.error);
  EXPECT_EQ(file.error->line, 0);
}

TEST(RecordTemplate, ExpandsSlashesGroupsAndCountedText) {
  const std::vector<RecordTemplate> r = expandFormat(results_formats::STATISTICS_HEADING);
  // A slash ends a record, so slashes side by side give records without text, which stand for the
  // blank lines of the file.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].text, "");
  EXPECT_EQ(r[1].text, "");
  EXPECT_EQ(r[2].text, " \"PARAMETRY REALX\"");
  EXPECT_EQ(r[3].text, std::string(50, '.'));
  EXPECT_EQ(r[4].text, "");

  const std::vector<RecordTemplate> line = expandFormat(results_formats::SPLINE_LINE);
  ASSERT_EQ(line.size(), 1u);
  ASSERT_EQ(line[0].fields.size(), 4u);
  EXPECT_EQ(line[0].fields[0].column, 2);
  // The four fields start 19 columns apart, at 2, 21, 40 and 59, and one leading blank plus 4 * 19
  // makes the record's 77 characters.
  EXPECT_EQ(line[0].fields[3].column, 59);
  EXPECT_EQ(line[0].text.size(), 77u);

  const std::vector<RecordTemplate> apostrophe = expandFormat("('it''s',2X,I3)");
  // A doubled apostrophe stands for one. The text takes 4 columns and 2X two more, so the number
  // starts in column 7 and its three columns are held as blanks, 9 characters in all.
  EXPECT_EQ(apostrophe[0].text, "it's     ");
  EXPECT_EQ(apostrophe[0].fields[0].column, 7);
  // A descriptor that is not supported throws, so a format is never expanded with a field left
  // out.
  EXPECT_THROW(expandFormat("(G10.3)"), std::invalid_argument);
}

TEST(RecordTemplate, ResultFormatsHaveTheRecordCountsOfTheirTexts) {
  namespace f = results_formats;
  // A slash lost or added in a format text would shift every line after it, and these counts show
  // it at once.
  EXPECT_EQ(expandFormat(f::SPLINE_CAPTION).size(), 4u);
  EXPECT_EQ(expandFormat(f::X1_AND_SLA).size(), 3u);
  EXPECT_EQ(expandFormat(f::PROFILE_HEADING).size(), 5u);
  EXPECT_EQ(expandFormat(f::GRID).size(), 12u);
  EXPECT_EQ(expandFormat(f::STATISTICAL_DESCRIPTION).size(), 22u);
  EXPECT_EQ(expandFormat(f::ROAD_CODES).size(), 12u);
  EXPECT_EQ(expandFormat(f::SUMMARY_HEADING)[1].text, " " + std::string(70, '*'));
}

}  // namespace
}  // namespace niwelak::internal
