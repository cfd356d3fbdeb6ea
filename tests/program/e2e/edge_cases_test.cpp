// What a user may type, seen from outside the program: the forms of numbers
// and separators that a read accepts or refuses, at the questions where the
// result shows on the screen, and the record-length switch against the
// longest records of the title.  Grouped by the kind of answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/e2e/run_program.h"

namespace niwelak::e2e {
namespace {

std::string reportAt(int statement, int error) {
  return "\r\nError at line " + std::to_string(statement) + " in NIWELAKA  Error number " + std::to_string(error) +
         "\r\n";
}

std::string afterLast(const std::string& text, const std::string& marker) {
  const std::size_t at = text.rfind(marker);
  return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

// Statistical path without filter, band kept, change of the data chosen:
// the next read is the pair DEX, DEY of statement 416.
const Answers TO_NEW_STEPS = {"0", "0", "1", "0", "1"};
// With the filter: the next read is SLA (statement 268).
const Answers TO_SLA = {"0", "1", "1"};

const std::string DISPLAY_HEAD = "Parametry programu NIWELAK";
const std::string REFUSED = "\r\nBlad !  - niedopuszczalna wartosc - wprowadz ponownie !";

// --- a pair of reals: DEX and DEY in the change loop ---------------------

// A shown number right-aligned in a field of 13.
std::string f13(const std::string& digits) { return std::string(13 - digits.size(), ' ') + digits; }

struct Pair {
  const char* what;
  std::string typed;  // what the user types for the pair, lines joined by CR LF
  const char* dex;    // F13.5 of DEX and DEY in the display that follows
  const char* dey;
};

TEST(TypedPair, SeparatorsNullValuesRepeatsAndSlashes) {
  const Pair cases[] = {
      {"blank", "0.05 1.5", "0.05000", "1.50000"},
      {"comma", "0.05,1.5", "0.05000", "1.50000"},
      {"comma between blanks", "0.05 , 1.5", "0.05000", "1.50000"},
      {"tabs", "\t0.05\t1.5\t", "0.05000", "1.50000"},
      {"second value on the next line", "0.05\r\n1.5", "0.05000", "1.50000"},
      {"empty lines are skipped", "\r\n\r\n0.05\r\n\r\n1.5", "0.05000", "1.50000"},
      {"comma at the end of the line", "0.05,\r\n1.5", "0.05000", "1.50000"},
      {"comma at the start of the next line", "0.05\r\n, 1.5", "0.05000", "1.50000"},
      {"values after the last item are ignored", "0.05 1.5 7 junk", "0.05000", "1.50000"},
      {"repeat count", "2*0.5", "0.50000", "0.50000"},
      {"repeat count larger than needed", "5*0.5", "0.50000", "0.50000"},
      {"null first value keeps DEX", ", 1.5", "0.10000", "1.50000"},
      {"null repeat keeps both", "2*", "0.10000", "0.70000"},
      {"null repeat then a value", "1* 1.5", "0.10000", "1.50000"},
      {"slash keeps both", "/", "0.10000", "0.70000"},
      {"value then slash", "0.2 /", "0.20000", "0.70000"},
      {"slash directly after the value", "0.2/1.5", "0.20000", "0.70000"},
      {"value then comma then slash", "0.2,/", "0.20000", "0.70000"},
      {"exponent forms", "5e-2 15D-1", "0.05000", "1.50000"},
      {"sign exponent and bare point", "5.-2 .15+1", "0.05000", "1.50000"},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = runProgram(answers(TO_NEW_STEPS + Answers{c.typed, "0.1 100", "1"}), withoutMessages());
    EXPECT_EQ(run.out.find(REFUSED), std::string::npos);
    const std::string display = afterLast(run.out, DISPLAY_HEAD);
    ASSERT_FALSE(display.empty()) << run.err;
    EXPECT_NE(display.find("DEX =" + f13(c.dex) + " [m]"), std::string::npos) << display;
    EXPECT_NE(display.find("DEY =" + f13(c.dey) + " [m]"), std::string::npos) << display;
    // The display of the new steps is followed by the change question again.
    EXPECT_NE(run.err.find(reportAt(411, -1)), std::string::npos) << run.err;
  }
}

TEST(TypedPair, DecimalCommaReadsTwoOtherNumbersAndIsRefused) {
  // "0,1 0,7": the comma separates, so DEX = 0 and DEY = 1, and the rest of
  // the line is ignored; a zero step is refused and the pair asked again.
  const auto run =
      runProgram(answers(TO_NEW_STEPS + Answers{"0,1 0,7", "0.05 1.5", "0.1 100", "1"}), withoutMessages());
  EXPECT_EQ(countOf(run.out, REFUSED), 1u);
  const std::string display = afterLast(run.out, DISPLAY_HEAD);
  EXPECT_NE(display.find("DEX =      0.05000 [m]"), std::string::npos) << display;
}

TEST(TypedPair, MalformedPairsStopAtTheirStatement) {
  struct Case {
    const char* what;
    std::string typed;
    int error;
  };
  const Case cases[] = {
      {"value followed by a parenthesis", "0.05) 1.5", 2544},
      {"repeat count beyond 32 bits", "4294967296*0.5", 2507},
      {"letter in the second value", "0.05 1.5x", 2519},
      {"sign alone", "0.05 -", 2530},
      {"exponent out of the 16-bit range", "0.05 1e40000", 2519},
      {"normalised exponent out of range", ".00001E-32767 1", 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = runProgram(answers(TO_NEW_STEPS + Answers{c.typed}), withoutMessages());
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.err, reportAt(416, c.error));
  }
}

// --- one real: SLA, echoed in F15.7 ----------------------------------------

TEST(TypedReal, FormsOfTheSameValue) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"5e-1", "0.5000000"},  {"5D-1", "0.5000000"},   {".5", "0.5000000"},       {"5.-1", "0.5000000"},
      {"+.5E+0", "0.5000000"}, {"0.50000000000000000000001", "0.5000000"},    {"000.5", "0.5000000"},
      {"E5", "0.0000000"},    {".", "0.0000000"},      {"-0", "0.0000000"},       {"1e-8", "0.0000000"},
      // The nearest Reals are shown, not the typed digits.
      {"0.99999997", "0.9999999"}, {"9.99999999e-1", "1.0000000"}, {"1234567.8", "1234567.7500000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto run = runProgram(answers(TO_SLA + Answers{c.typed}), withoutMessages());
    EXPECT_EQ(run.out.find(REFUSED), std::string::npos);
    const std::string echo = std::string("\r\n  SLA =") + std::string(15 - std::string(c.shown).size(), ' ') + c.shown;
    EXPECT_NE(run.out.find(echo + " [m]"), std::string::npos) << run.out.substr(run.out.size() - 300);
    EXPECT_EQ(run.err, reportAt(275, -1));
  }
}

TEST(TypedReal, MalformedOrUnusableValues) {
  struct Case {
    const char* typed;
    int error;  // 0: refused by the dialogue and asked again
  };
  const Case cases[] = {
      {"-", 2530},   {"+", 2530},  {"1.2.3", 2519}, {"1e", 2519},  {"1e+", 2519}, {"0.1m", 2519},
      {"1e39", 0},   {"-1e-3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto run = runProgram(answers(TO_SLA + Answers{c.typed}), withoutMessages());
    EXPECT_EQ(run.exitCode, 255);
    if (c.error == 0) {
      EXPECT_EQ(countOf(run.out, REFUSED), 1u);
      EXPECT_EQ(run.err, reportAt(268, -1));
    } else {
      EXPECT_EQ(run.err, reportAt(268, c.error));
    }
  }
}

// --- one integer: IST, echoed in I5 ----------------------------------------

TEST(TypedInteger, FormsAndLimits) {
  struct Case {
    const char* typed;
    const char* echo;  // the IST line as it shows, or "" for a stop
    int error;
  };
  const Case cases[] = {
      {"+7", "IST    =    7", 0},
      {"007", "IST    =    7", 0},
      {"-2", "IST    =   -2", 0},
      {"2 1 3", "IST    =    2", 0},
      {"2*5", "IST    =    5", 0},
      {"5)", "IST    =    5", 0},
      {"-2147483648", "IST    =*****", 0},
      {"2147483647", "IST    =*****", 0},
      {"99999", "IST    =99999", 0},
      {"-9999", "IST    =-9999", 0},
      {"1e0", "", 2514},
      {"7.", "", 2514},
      {"0x1", "", 2514},
      {"2147483648", "", 2531},
      {"-2147483649", "", 2531},
      {"00000000000000000000000000000000000000001", "IST    =    1", 0},
      {"99999999999999999999999999999", "", 2531},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // IST other than 0 and 1 takes the statistical path without IFILTR, so
    // the echo comes straight after the read.
    const auto run = runProgram(answers({c.typed}), withoutMessages());
    EXPECT_EQ(run.exitCode, 255);
    if (c.error != 0) {
      EXPECT_EQ(run.err, reportAt(245, c.error));
    } else {
      EXPECT_NE(run.out.find(std::string("\r\n") + c.echo + "\r\n"), std::string::npos) << run.out;
    }
  }
}

// --- the record-length switch against the title -----------------------------

TEST(RecordLength, TitleRecordsNeedSeventyOneCharacters) {
  struct Case {
    std::vector<std::string> args;
    bool fits;
  };
  // The title's asterisk rows are a blank and 70 asterisks.
  const Case cases[] = {{{"/R71"}, true}, {{"/R", "70"}, false}, {{"/r 1"}, false}, {{"/R 1024"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Options o = withoutMessages();
    o.args = c.args;
    const auto run = runProgram("", o);
    EXPECT_EQ(run.exitCode, 255);
    if (c.fits) {
      EXPECT_EQ(run.err, reportAt(245, -1));
      EXPECT_NE(run.out.find("\r\n" + std::string(70, '*') + "\r\n"), std::string::npos);
    } else {
      EXPECT_NE(run.err.find("  Error number 2501\r\n"), std::string::npos) << run.err;
      // The failing record is not emitted, and the results file exists.
      EXPECT_EQ(run.out.find(std::string(70, '*')), std::string::npos);
      EXPECT_TRUE(run.resultsExists);
    }
  }
}

}  // namespace
}  // namespace niwelak::e2e
