// Every yes/no and option question of the dialogue reads into one Integer
// that starts at 0 and lives for the whole run.  A null answer ("/", an
// empty value before a comma, or a repeat count with no value) stores
// nothing, so the question acts on whatever the last such question set,
// even one of another stage or of the pass before.
//
// Each script ends where the program must wait for its next answer; the
// statement number of the end-of-input report names that question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/e2e/run_program.h"

namespace niwelak::e2e {
namespace {

// The three ways of typing no value at all.
const std::string SLASH = "/";
const std::string EMPTY = ",";
const std::string REPEAT = "3*";

// IST = 0, IFILTR = 0, confirmed with 1.
const Answers STATISTICAL = {"0", "0", "1"};
// ... band question 0, parameter display, change question 0.
const Answers TO_CATALOGUE = STATISTICAL + Answers{"0", "0"};
// ... first catalogue, code 6: the WKO question comes next.
const Answers TO_COHERENCE = TO_CATALOGUE + Answers{"1", "6"};
// A whole pass up to its decision, every question after WKO answered 0.
const Answers TO_DECISION = TO_COHERENCE + Answers{"0", "0", "0"};

constexpr int NORMAL_END = 0;

const std::string LISTING = "\r\nRealizacja nierownosci drogi generowana na podstawie";

struct NullAnswer {
  const char* what;
  Answers answers;  // the last one is the null answer under test
  int waitsAt;      // read statement the program waits at next, or NORMAL_END
  std::string shown = "";     // text the console must show ("" for none)
  std::string notShown = "";  // text it must not show ("" for none)
};

std::string waitingAt(int statement) {
  return "\r\nError at line " + std::to_string(statement) + " in NIWELAKA  Error number -1";
}

TEST(AnswerVariable, NullAnswerActsOnTheLastYesNoAnswer) {
  const NullAnswer cases[] = {
      // 260: created as 0, so a null confirmation at the very start repeats
      // the title; after a decision of 2 it goes on.
      {"260 first of the run", {"0", "0", SLASH}, 245},
      {"260 after a decision of 2", TO_DECISION + Answers{"2", "0", "0", EMPTY}, 346},
      {"260 after a decision of 0", TO_DECISION + Answers{"0", "0", "0", REPEAT}, 245},
      // 275: the confirmation of IST before it, or its own 0.
      {"275 after the IST confirmation 1", {"0", "1", "1", "0.1", SLASH}, 346},
      {"275 after its own 0", {"0", "1", "1", "0.1", "0", "0.2", EMPTY}, 268},
      // 300: measured input.
      {"300 after the IST confirmation 2", {"1", "2", "0.1 0.7", REPEAT}, NORMAL_END},
      {"300 after its own 0", {"1", "1", "0.1 0.7", "0", "0.2 0.5", SLASH}, 290},
      // 346: a confirmation of 1 enters the band; 5 asks again.
      {"346 after the IST confirmation 1", {"0", "0", "1", SLASH}, 357},
      {"346 after the IST confirmation 2", {"0", "0", "2", EMPTY}, 346},
      {"346 after its own 5", {"0", "0", "1", "5", REPEAT}, 346},
      // 367: after the band question 1, or the change question 2.
      {"367 after the band question 1", STATISTICAL + Answers{"1", "1 50", SLASH}, 411},
      {"367 after its own 0", STATISTICAL + Answers{"1", "1 50", "0", "2 40", EMPTY}, 357},
      {"367 after the change question 2", STATISTICAL + Answers{"0", "2", "0.05 0.7", "1 50", REPEAT}, 411},
      // 411: after the band question 0, or the band confirmation 1.
      {"411 after the band question 0", STATISTICAL + Answers{"0", SLASH}, 432},
      {"411 after the band confirmation 1", STATISTICAL + Answers{"1", "1 50", "1", EMPTY}, 416},
      // 542: the change question left 0; its own 1 asks for WKO.
      {"542 after the change question 0", TO_COHERENCE + Answers{REPEAT}, 576},
      {"542 after its own 1", TO_COHERENCE + Answers{"1", "0.35", SLASH}, 535},
      // 576: the WKO question can only be left with an answer other than 1.
      {"576 after the WKO question 2", TO_COHERENCE + Answers{"2", EMPTY}, 614},
      // 614: the spectrum display answered 1 lists the realization too.
      {"614 after the spectrum display 1", TO_COHERENCE + Answers{"0", "1", REPEAT}, 706, LISTING},
      {"614 after the spectrum display 0", TO_COHERENCE + Answers{"0", "0", SLASH}, 706, "", LISTING},
      // 706: the listing answered 1 finishes; 0 starts again.
      {"706 after the listing 1", TO_COHERENCE + Answers{"0", "0", "1", EMPTY}, NORMAL_END, "KONIEC OBLICZEN",
       "ROZPOCZYNAMY OBLICZENIA OD NOWA"},
      {"706 after the listing 0", TO_DECISION + Answers{REPEAT}, 245, "ROZPOCZYNAMY OBLICZENIA OD NOWA",
       "KONIEC OBLICZEN"},
  };
  for (const NullAnswer& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = runProgram(answers(c.answers), withoutMessages());
    if (c.waitsAt == NORMAL_END) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.exitCode, 255);
      EXPECT_EQ(run.err, waitingAt(c.waitsAt) + "\r\n");
    }
    if (!c.shown.empty()) {
      EXPECT_NE(run.out.find(c.shown), std::string::npos) << c.shown;
    }
    if (!c.notShown.empty()) {
      EXPECT_EQ(run.out.find(c.notShown), std::string::npos) << c.notShown;
    }
  }
}

}  // namespace
}  // namespace niwelak::e2e
