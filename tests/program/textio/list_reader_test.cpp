/*
 * Plays list-directed read statements over scripted input lines and checks the error code and the
 * values left in the items. A statement is one ListReader built over a LineSource, then begin, one
 * get per item as a string of kinds orders, and end. Items start at a marker value, so an item
 * that a null value, a slash or an error passed over can be told from one that was stored. The
 * table tests give each case its own source; tests of several statements share one source, so each
 * sees where the last left the input.
 */
#include "program/textio/list_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace niwelak {
namespace {

// Hands out prepared lines, then the error that follows them.
class ScriptedLines : public LineSource {
 public:
  explicit ScriptedLines(std::vector<std::string> lines, int errorAfter = -1)
      : lines_(std::move(lines)), errorAfter_(errorAfter) {}
  int nextLine(std::string& line) override {
    // Once the lines run out, each further call gives the same error and leaves line and the count
    // alone, so linesRead counts only lines handed out.
    if (next_ >= lines_.size()) return errorAfter_;
    line = lines_[next_++];
    return 0;
  }
  std::size_t linesRead() const { return next_; }

 private:
  std::vector<std::string> lines_;
  int errorAfter_;
  std::size_t next_ = 0;
};

// Exact both as an Integer and as a Real, so it survives the trip through double. No case feeds 42
// as input, or a stored item would look untouched.
constexpr double UNTOUCHED = 42.0;

// One statement over items of the given kinds ('I' integer, 'R' real), all
// starting at UNTOUCHED.  Reading stops at the first error, as the statement
// layer does.
struct Outcome {
  int error = 0;
  std::vector<double> values;
};

Outcome readStatement(LineSource& source, const std::string& kinds) {
  ListReader reader(source);
  Outcome outcome;
  // Both vectors have a slot for every item, so one index serves either kind.
  std::vector<Integer> integers(kinds.size(), static_cast<Integer>(UNTOUCHED));
  std::vector<Real> reals(kinds.size(), static_cast<Real>(UNTOUCHED));
  outcome.error = reader.begin();
  for (std::size_t i = 0; i < kinds.size() && outcome.error == 0; ++i) {
    outcome.error = kinds[i] == 'I' ? reader.getInteger(integers[i]) : reader.getReal(reals[i]);
  }
  reader.end();
  // Values are collected after an error too: "1 -" into two reals must show 1 stored and the
  // second item kept.
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    outcome.values.push_back(kinds[i] == 'I' ? static_cast<double>(integers[i]) : static_cast<double>(reals[i]));
  }
  return outcome;
}

struct Case {
  std::vector<std::string> lines;
  const char* kinds;
  int error;
  std::vector<double> expected;  // each compared after rounding to the item's type
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& line : c.lines) shown += "[" + line + "]";
    ScriptedLines source(c.lines);
    const Outcome outcome = readStatement(source, c.kinds);
    EXPECT_EQ(outcome.error, c.error) << shown;
    // The loop below indexes by the expected count, so a mismatch has to stop here.
    ASSERT_EQ(outcome.values.size(), c.expected.size()) << shown;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      if (c.kinds[i] == 'I') {
        EXPECT_EQ(outcome.values[i], c.expected[i]) << shown << " item " << i + 1;
      } else {
        // The double 0.1 differs from the Real nearest 0.1 widened to double. Narrowing both sides
        // makes them comparable.
        EXPECT_EQ(static_cast<Real>(outcome.values[i]), static_cast<Real>(c.expected[i])) << shown << " item " << i + 1;
      }
    }
  }
}

// The last case holds four values, 0, 1, 0 and 7, of which the two items take the first two. A
// line end after a comma adds no null value of its own.
TEST(ListReader, SeparatorsOfTwoReals) {
  expectCases({
      {{"0.1 0.7"}, "RR", 0, {0.1, 0.7}},
      {{"0.1,0.7"}, "RR", 0, {0.1, 0.7}},
      {{"0.1 , 0.7"}, "RR", 0, {0.1, 0.7}},
      {{"0.1\t0.7"}, "RR", 0, {0.1, 0.7}},
      {{" \t 0.1 \t,\t 0.7 \t"}, "RR", 0, {0.1, 0.7}},
      {{"0.1", "0.7"}, "RR", 0, {0.1, 0.7}},
      {{"0.1,", "0.7"}, "RR", 0, {0.1, 0.7}},
      {{"", "0.1", "", "", "0.7"}, "RR", 0, {0.1, 0.7}},
      // The comma separates values: the decimal comma is not one.
      {{"0,1 0,7"}, "RR", 0, {0.0, 1.0}},
  });
}

TEST(ListReader, NullValuesAndSlashKeepItems) {
  expectCases({
      {{", 0.7"}, "RR", 0, {UNTOUCHED, 0.7}},
      {{",,3"}, "RRR", 0, {UNTOUCHED, UNTOUCHED, 3}},
      {{"1,,3"}, "RRR", 0, {1, UNTOUCHED, 3}},
      {{"1 , , 3"}, "III", 0, {1, UNTOUCHED, 3}},
      {{",", "5"}, "II", 0, {UNTOUCHED, 5}},
      {{"1,"}, "I", 0, {1}},
      {{"/"}, "RR", 0, {UNTOUCHED, UNTOUCHED}},
      {{"0.2 /"}, "RR", 0, {0.2, UNTOUCHED}},
      {{"0.2/0.3"}, "RR", 0, {0.2, UNTOUCHED}},
      {{"0.2,/,0.3"}, "RR", 0, {0.2, UNTOUCHED}},
      {{"0.2", "/"}, "RRR", 0, {0.2, UNTOUCHED, UNTOUCHED}},
      {{", /"}, "III", 0, {UNTOUCHED, UNTOUCHED, UNTOUCHED}},
  });
}

// The repeated value is converted anew for each item's type: 2*1.5 fills a real, then fails with
// 2514 at the integer. A count of 0 acts as 1, and a count without a value gives that many nulls,
// as in 2*,5, where the third item gets 5.
TEST(ListReader, RepeatCounts) {
  expectCases({
      {{"2*0.5"}, "RR", 0, {0.5, 0.5}},
      {{"3*7"}, "IRI", 0, {7, 7, 7}},
      {{"2*1.5"}, "RI", 2514, {1.5, UNTOUCHED}},
      {{"2*1.5"}, "IR", 2514, {UNTOUCHED, UNTOUCHED}},
      {{"2*0.5 9"}, "RRR", 0, {0.5, 0.5, 9}},
      {{"2*0.5,9"}, "RRR", 0, {0.5, 0.5, 9}},
      {{"2*0.5/9"}, "RRR", 0, {0.5, 0.5, UNTOUCHED}},
      {{"5*1"}, "II", 0, {1, 1}},
      {{"0*5 6"}, "II", 0, {5, 6}},
      {{"1*5 6"}, "II", 0, {5, 6}},
      {{"2*"}, "RR", 0, {UNTOUCHED, UNTOUCHED}},
      {{"2* 5"}, "RRR", 0, {UNTOUCHED, UNTOUCHED, 5}},
      {{"2*,5"}, "RRR", 0, {UNTOUCHED, UNTOUCHED, 5}},
      {{"2*", "5"}, "RRR", 0, {UNTOUCHED, UNTOUCHED, 5}},
      {{"2*/5"}, "RRR", 0, {UNTOUCHED, UNTOUCHED, UNTOUCHED}},
      {{"2147483647*3"}, "II", 0, {3, 3}},
      {{"2147483648*3"}, "II", 2507, {UNTOUCHED, UNTOUCHED}},
      {{"99999999999999999999*3"}, "I", 2507, {UNTOUCHED}},
      // Without digits right before it the asterisk is part of the value.
      {{"+2*5"}, "I", 2514, {UNTOUCHED}},
      {{"*5"}, "R", 2519, {UNTOUCHED}},
  });
}

// The error for a parenthesis right after a value comes only when a further item is asked for:
// 2*1) serves both repeats, then gives 2544 at the third.
TEST(ListReader, RightParenthesisAfterAValue) {
  expectCases({
      {{"0.5)"}, "R", 0, {0.5}},
      {{"1) 2"}, "II", 2544, {1, UNTOUCHED}},
      // A parenthesis after a blank ends an empty value instead.
      {{"1 ) 2"}, "RR", 0, {1, 0.0}},
      {{"1 ) 2"}, "II", 2514, {1, UNTOUCHED}},
      {{"2*1)"}, "III", 2544, {1, 1, UNTOUCHED}},
  });
}

TEST(ListReader, ValuesBeyondTheItemsAreIgnored) {
  expectCases({
      {{"1 2 3"}, "I", 0, {1}},
      {{"1 2 3"}, "II", 0, {1, 2}},
      {{"1 x"}, "I", 0, {1}},
  });
}

// The integer range is uneven: -2147483648 is accepted, while 2147483648 gives 2531. In 5.-1 the
// sign alone starts the exponent, giving 0.5.
TEST(ListReader, ConversionErrorsLeaveTheItem) {
  expectCases({
      {{"0.5"}, "I", 2514, {UNTOUCHED}},
      {{"-"}, "R", 2530, {UNTOUCHED}},
      {{"1 -"}, "RR", 2530, {1, UNTOUCHED}},
      {{"+7"}, "I", 0, {7}},
      {{"007"}, "I", 0, {7}},
      {{"1e0"}, "I", 2514, {UNTOUCHED}},
      {{"7."}, "I", 2514, {UNTOUCHED}},
      {{"2147483648"}, "I", 2531, {UNTOUCHED}},
      {{"-2147483648"}, "I", 0, {-2147483648.0}},
      {{"5e-1 5D-1"}, "RR", 0, {0.5, 0.5}},
      {{".5,5.-1"}, "RR", 0, {0.5, 0.5}},
      {{"E5 ."}, "RR", 0, {0.0, 0.0}},
  });
}

TEST(ListReader, LineSourceErrorsComeThrough) {
  expectCases({
      {{}, "I", -1, {UNTOUCHED}},
      {{"0.1"}, "RR", -1, {0.1, UNTOUCHED}},
      {{"", ""}, "R", -1, {UNTOUCHED}},
      {{"2*"}, "RRR", -1, {UNTOUCHED, UNTOUCHED, UNTOUCHED}},
  });
  for (const int error : {3023, 3024}) {
    ScriptedLines atBegin({}, error);
    EXPECT_EQ(readStatement(atBegin, "I").error, error);
    ScriptedLines midStatement({"1"}, error);
    const Outcome outcome = readStatement(midStatement, "II");
    EXPECT_EQ(outcome.error, error);
    EXPECT_EQ(outcome.values, (std::vector<double>{1, UNTOUCHED}));
  }
}

TEST(ListReader, ReadsOnlyTheLinesItNeeds) {
  // A statement whose items are served must not wait for another line.
  ScriptedLines source({"1 2 3", "4", "5 6"});
  EXPECT_EQ(readStatement(source, "I").values, std::vector<double>{1});
  EXPECT_EQ(source.linesRead(), 1u);
  // Every statement starts on a new line: "2 3" is never used.
  EXPECT_EQ(readStatement(source, "I").values, std::vector<double>{4});
  EXPECT_EQ(readStatement(source, "II").values, (std::vector<double>{5, 6}));
  EXPECT_EQ(source.linesRead(), 3u);
}

// One item uses one of the three repeats of 3*1. The two left over must be dropped, or the second
// statement would store 1 instead of 2.
TEST(ListReader, RepeatCountsDoNotCarryIntoTheNextStatement) {
  ScriptedLines source({"3*1", "2"});
  EXPECT_EQ(readStatement(source, "I").values, std::vector<double>{1});
  EXPECT_EQ(readStatement(source, "I").values, std::vector<double>{2});
}

TEST(ListReader, SlashDoesNotCarryIntoTheNextStatement) {
  ScriptedLines source({"/", "2"});
  EXPECT_EQ(readStatement(source, "I").values, std::vector<double>{UNTOUCHED});
  EXPECT_EQ(readStatement(source, "I").values, std::vector<double>{2});
}

}  // namespace
}  // namespace niwelak
