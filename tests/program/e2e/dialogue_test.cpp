// The opening dialogue of a pass, run against the built program: input
// mode, filter switch, tyre half length, measured input, grid and band,
// road class and coherence coefficient.
//
// Each script stops inside this dialogue or right after it, so end of input
// ends the program at the next read.  The statement number in that report
// tells which question the program was waiting for, which pins down every
// transition without depending on what the later stages print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/e2e/run_program.h"

namespace niwelak::e2e {
namespace {

// IST = 0, IFILTR = 0, confirmed.
const Answers STATISTICAL = {"0", "0", "1"};
// ... band question answered 0: the parameter display follows.
const Answers TO_DISPLAY = STATISTICAL + Answers{"0"};
// ... change question answered 0: the catalogue question follows.
const Answers TO_CATALOGUE = TO_DISPLAY + Answers{"0"};
// ... first catalogue, code 6: the WKO question follows.
const Answers TO_COHERENCE = TO_CATALOGUE + Answers{"1", "6"};

e2e::Run dialogue(const Answers& lines) { return runProgram(answers(lines)); }

// The report of a read that met the end of the answers.
std::string waitingAt(int statement) {
  return "\r\nError at line " + std::to_string(statement) + " in NIWELAKA  Error number -1";
}

// A console record as it appears on the screen: its carriage-control blank
// turns into the CR LF in front of it.
std::string onScreen(const std::string& text) { return "\r\n" + text; }

// Everything after the last occurrence of `marker` ("" when absent).
std::string afterLast(const std::string& text, const std::string& marker) {
  const std::size_t at = text.rfind(marker);
  return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

const std::string TITLE = onScreen("   Program NIWELAK");
const std::string IFILTR_QUESTION = "Wprowadz wartosci zmiennej sterujacej IFILTR (0 lub 1)";
const std::string SLA_PROMPT = "zmierzonej w warunkach statycznych,   SLA [m] :";
const std::string BAND_QUESTION = "Czy chcesz zmienic granice filtru pasmowego ?";
const std::string BAND_PROMPT = "Wprowadz wartosci dlugosci fali odpowiadajace granicom filtru pasmowego :";
const std::string DISPLAY_HEAD = "Parametry programu NIWELAK";
const std::string STEPS_PROMPT = onScreen("Wprowadz:     DEX =   [m]");
const std::string MEASURED_PROMPT = "Wprowadz wartosci: DEX [m], DEY [m]";
const std::string FIRST_CATALOGUE_ROW = onScreen(" 1   Cementobeton.....bardzo dobry..... .0035 ....... 2.29..... 0.0000006");
const std::string ISO_CATALOGUE_ROW = onScreen("31 .... B ............bardzo dobra..... .0  ? ....... 2.00..... 0.0000010");
const std::string CODE_PROMPT = "******** Wybierz Nr kodu typu drogi :   ";
const std::string INVALID_CODE = onScreen("Blad !  - wprowadz ponownie Nr kodu typu drogi !") + onScreen("---- ");
const std::string WKO_QUESTION = "Czy zmienisz wartosc wspolczynnika  WKO  ?";
const std::string WKO_PROMPT = "WKO  =    ?   [-]  ( wartosc standardowa = .2 )";
const std::string REFUSED = onScreen("Blad !  - niedopuszczalna wartosc - wprowadz ponownie !");

struct Transition {
  const char* what;
  Answers answers;
  int nextRead;
};

TEST(DialogueTransitions, EveryAnswerLeadsToTheStatedQuestion) {
  const Transition cases[] = {
      // Confirmation of IST and IFILTR: 0 repeats from the title.
      {"input mode confirmed with 0", {"0", "0", "0"}, 245},
      {"input mode confirmed with 1", {"0", "0", "1"}, 346},
      {"input mode confirmed with 2", {"0", "0", "2"}, 346},
      {"input mode confirmed with -1", {"0", "0", "-1"}, 346},
      {"IST 0 asks for IFILTR", {"0"}, 252},
      {"IST 2 asks no IFILTR", {"2"}, 260},
      {"IST 2 takes the statistical path", {"2", "1"}, 346},
      {"IST -5 takes the statistical path", {"-5", "1"}, 346},
      // Only IFILTR = 1 asks for SLA.
      {"IFILTR 1 asks for SLA", {"0", "1", "1"}, 268},
      {"IFILTR 2 asks no SLA", {"0", "2", "1"}, 346},
      {"IFILTR -1 asks no SLA", {"0", "-1", "1"}, 346},
      // Confirmation of SLA: 0 asks for SLA again.
      {"SLA confirmed with 0", {"0", "1", "1", "0.1", "0"}, 268},
      {"SLA confirmed with 1", {"0", "1", "1", "0.1", "1"}, 346},
      {"SLA confirmed with 3", {"0", "1", "1", "0.1", "3"}, 346},
      // Measured input: its confirmation, 0 repeats the steps.
      {"IST 1 asks for the measured steps", {"1", "1"}, 290},
      {"measured steps confirmed with 0", {"1", "1", "0.1 0.7", "0"}, 290},
      {"measured steps read as one pair", {"1", "1", "0.1 0.7"}, 300},
      // Band question: 1 entry, 0 the display, anything else asks again.
      {"band question 1", STATISTICAL + Answers{"1"}, 357},
      {"band question 0", STATISTICAL + Answers{"0"}, 411},
      {"band question 5", STATISTICAL + Answers{"5"}, 346},
      {"band question -1", STATISTICAL + Answers{"-1"}, 346},
      // Confirmation of WL and WU: 0 asks for the band again.
      {"band confirmed with 0", STATISTICAL + Answers{"1", "1 50", "0"}, 357},
      {"band confirmed with 1", STATISTICAL + Answers{"1", "1 50", "1"}, 411},
      {"band confirmed with 2", STATISTICAL + Answers{"1", "1 50", "2"}, 411},
      {"inverted band accepted", STATISTICAL + Answers{"1", "50 1"}, 367},
      // Change of the data: anything but 0 asks for the steps, then the band.
      {"change answered 0", TO_DISPLAY + Answers{"0"}, 432},
      {"change answered 1", TO_DISPLAY + Answers{"1"}, 416},
      {"change answered 2", TO_DISPLAY + Answers{"2"}, 416},
      {"change answered -3", TO_DISPLAY + Answers{"-3"}, 416},
      {"new steps ask for the band again", TO_DISPLAY + Answers{"1", "0.05 0.7"}, 357},
      {"changed data shown and offered again", TO_DISPLAY + Answers{"1", "0.05 0.7", "0.1 100", "1"}, 411},
      // PSD source: 1 is the first catalogue, anything else the ISO one.
      {"IPSD 1", TO_CATALOGUE + Answers{"1"}, 481},
      {"IPSD 0", TO_CATALOGUE + Answers{"0"}, 509},
      {"IPSD 2", TO_CATALOGUE + Answers{"2"}, 509},
      {"IPSD 3", TO_CATALOGUE + Answers{"3"}, 509},
      // Codes: refused ones bring the same catalogue back.
      {"code 1 in the first catalogue", TO_CATALOGUE + Answers{"1", "1"}, 542},
      {"code 19 in the first catalogue", TO_CATALOGUE + Answers{"1", "19"}, 542},
      {"code 0 in the first catalogue", TO_CATALOGUE + Answers{"1", "0"}, 481},
      {"code 20 in the first catalogue", TO_CATALOGUE + Answers{"1", "20"}, 481},
      {"code 31 in the first catalogue", TO_CATALOGUE + Answers{"1", "31"}, 481},
      {"code 31 in the ISO catalogue", TO_CATALOGUE + Answers{"2", "31"}, 542},
      {"code 36 in the ISO catalogue", TO_CATALOGUE + Answers{"2", "36"}, 542},
      {"code 5 in the ISO catalogue", TO_CATALOGUE + Answers{"2", "5"}, 509},
      {"code 30 in the ISO catalogue", TO_CATALOGUE + Answers{"2", "30"}, 509},
      {"code 37 in the ISO catalogue", TO_CATALOGUE + Answers{"2", "37"}, 509},
      // A code compared on the whole Integer, not on its low bits.
      {"code 2^16 + 1 in the first catalogue", TO_CATALOGUE + Answers{"1", "65537"}, 481},
      {"code -2^31 + 1 in the first catalogue", TO_CATALOGUE + Answers{"1", "-2147483647"}, 481},
      {"code 2^16 + 31 in the ISO catalogue", TO_CATALOGUE + Answers{"2", "65567"}, 509},
      // WKO question: 1 asks for the value, then the question comes again.
      {"WKO question 1", TO_COHERENCE + Answers{"1"}, 535},
      {"WKO entered", TO_COHERENCE + Answers{"1", "0.35"}, 542},
  };
  for (const Transition& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = dialogue(c.answers);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(run.err.find(waitingAt(c.nextRead)), std::string::npos) << run.err;
  }
}

TEST(InputMode, ConfirmationZeroShowsTheWholeTitleAgain) {
  const auto run = dialogue({"0", "0", "0", "2"});
  EXPECT_EQ(countOf(run.out, TITLE), 2u);
  EXPECT_EQ(countOf(run.out, onScreen("IST=0  gdy realizacja jest generowana na podstawie")), 2u);
  // The second IST answer (2) is echoed after the second title.
  EXPECT_NE(afterLast(run.out, TITLE).find(onScreen("IST    =    2")), std::string::npos);
}

TEST(InputMode, StatisticalModeEchoesBothSwitches) {
  const auto run = dialogue({"0", "1"});
  const std::string echo = onScreen("IST    =    0") + onScreen("IFILTR =    1") + "\r\n" +
                           onScreen("Czy poprawnie wprowadziles ?") + onScreen("(1-Tak , 0-Nie)  - Wybierz !");
  EXPECT_NE(run.out.find(echo), std::string::npos) << run.out;
}

TEST(InputMode, OtherModeAsksNoFilterAndEchoesOnlyIst) {
  const auto run = dialogue({"2", "1"});
  EXPECT_EQ(run.out.find(IFILTR_QUESTION), std::string::npos);
  EXPECT_NE(run.out.find(onScreen("IST    =    2")), std::string::npos);
  EXPECT_EQ(run.out.find("IFILTR ="), std::string::npos);
  EXPECT_EQ(run.out.find(SLA_PROMPT), std::string::npos);
}

TEST(InputMode, FilterSwitchTwoIsEchoedButAsksNoHalfLength) {
  const auto run = dialogue({"0", "2", "1"});
  EXPECT_NE(run.out.find(onScreen("IFILTR =    2")), std::string::npos);
  EXPECT_EQ(run.out.find(SLA_PROMPT), std::string::npos);
}

TEST(TyreHalfLength, IsEchoedAndAskedAgainOnZero) {
  const auto run = dialogue({"0", "1", "1", "0.1", "0", "0.2"});
  EXPECT_EQ(countOf(run.out, SLA_PROMPT), 2u);
  EXPECT_NE(run.out.find(onScreen("  SLA =      0.1000000 [m]")), std::string::npos);
  EXPECT_NE(run.out.find(onScreen("  SLA =      0.2000000 [m]")), std::string::npos);
}

TEST(MeasuredInput, StopsRightAfterItsMessageWithAnEmptyResultsFile) {
  const auto run = dialogue({"1", "1", "0.1 0.7", "1"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.resultsExists);
  EXPECT_EQ(run.results, "");
  EXPECT_EQ(run.out.find(IFILTR_QUESTION), std::string::npos);
  EXPECT_EQ(run.out.find(BAND_QUESTION), std::string::npos);
  const std::string message = onScreen("Na razie brak takiej mazliwosci - wymaga to") +
                              onScreen("dostosowania programu do wynukow pomiarow !");
  ASSERT_NE(run.out.find(message), std::string::npos) << run.out;
  // Nothing but line ends after the message: no banner, no further question.
  const std::string tail = afterLast(run.out, message);
  EXPECT_FALSE(tail.empty());
  EXPECT_EQ(tail.find_first_not_of("\r\n"), std::string::npos) << tail;
}

TEST(MeasuredInput, ShowsTheGridOfTheTypedSteps) {
  const auto run = dialogue({"1", "1", "0.1 0.7"});
  const std::string grid = onScreen("NX  = 1024") + onScreen("NY  =    2") + onScreen("DEX  =      0.1000000 [m]") +
                           onScreen("DEY =      0.7000000 [m]");
  EXPECT_NE(run.out.find(grid), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(onScreen("ALY =      0.7000000 [m]")), std::string::npos);
}

TEST(MeasuredInput, ConfirmationZeroAsksForTheStepsAgain) {
  const auto run = dialogue({"1", "1", "0.1 0.7", "0", "0.2 0.5", "1"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(countOf(run.out, MEASURED_PROMPT), 2u);
  EXPECT_NE(run.out.find(onScreen("DEX  =      0.2000000 [m]")), std::string::npos);
  EXPECT_NE(run.out.find(onScreen("DEY =      0.5000000 [m]")), std::string::npos);
}

// The display of the grid and spectrum parameters, with the values as F13.5
// fields shows them.
struct Display {
  const char* what;
  Answers answers;
  std::vector<std::string> shown;
};

TEST(ParameterDisplay, ShowsTheDerivedParameters) {
  const Display cases[] = {
      {"defaults",
       TO_DISPLAY,
       {"NX  = 1024", "NY  =    2", "DEX =      0.10000 [m]", "DEY =      0.70000 [m]", "ALX =    102.30000 [m]",
        "ALY =      0.70000 [m]", "ND =  513", "DOMEGA =      0.06136 [rad/m]", "WL  =      0.10000 [m]",
        "WU  =    100.00000 [m]", "DF2 =    100.00000 [m]",
        "OMODD =      0.06283 [rad/m]  ......     OMODG =     62.83186 [rad/m]"}},
      {"half step through the change loop",
       TO_DISPLAY + Answers{"1", "0.05 0.7", "0.1 100", "1"},
       {"DEX =      0.05000 [m]", "ALX =     51.15000 [m]", "DOMEGA =      0.12272 [rad/m]",
        "DF2 =     51.20000 [m]"}},
      {"double step: the longest wave is WU",
       TO_DISPLAY + Answers{"1", "0.2 0.7", "0.1 150", "1"},
       {"DEX =      0.20000 [m]", "WU  =    150.00000 [m]", "DF2 =    150.00000 [m]"}},
      {"double step with the default band", TO_DISPLAY + Answers{"1", "0.2 0.7", "0.1 100", "1"},
       {"DF2 =    100.00000 [m]"}},
      {"band of 1 m to 50 m",
       STATISTICAL + Answers{"1", "1 50", "1"},
       {"WL  =      1.00000 [m]", "WU  =     50.00000 [m]", "DF2 =     50.00000 [m]",
        "OMODD =      0.12566 [rad/m]  ......     OMODG =      6.28319 [rad/m]"}},
      {"new trace distance", TO_DISPLAY + Answers{"1", "0.1 1.5", "0.1 100", "1"},
       {"DEY =      1.50000 [m]", "ALY =      1.50000 [m]"}},
  };
  for (const Display& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = dialogue(c.answers);
    const std::string display = afterLast(run.out, DISPLAY_HEAD);
    ASSERT_FALSE(display.empty()) << run.out;
    for (const std::string& text : c.shown) EXPECT_NE(display.find(text), std::string::npos) << text << "\n" << display;
  }
}

// A new pass starts from the default grid, whatever the pass before used.
// The 2s answer the later questions of the first pass as "no display" and
// "start again", and in the second pass they take the statistical path and
// keep the band question repeating, however many of them the later stages
// leave over.
TEST(ParameterDisplay, NewPassStartsFromTheDefaultGrid) {
  const Answers firstPass = TO_DISPLAY + Answers{"1", "0.05 1.5", "1 50", "1", "0", "1", "6", "0"};
  const Answers filler(8, "2");
  const auto run = dialogue(firstPass + filler + Answers{"0"});
  ASSERT_EQ(countOf(run.out, TITLE), 2u) << run.out;
  ASSERT_EQ(countOf(run.out, DISPLAY_HEAD), 3u);
  const std::string secondPass = afterLast(run.out, TITLE);
  for (const char* text : {"DEX =      0.10000 [m]", "DEY =      0.70000 [m]", "WL  =      0.10000 [m]",
                           "WU  =    100.00000 [m]", "DOMEGA =      0.06136 [rad/m]"}) {
    EXPECT_NE(secondPass.find(text), std::string::npos) << text;
  }
  EXPECT_NE(run.err.find(waitingAt(411)), std::string::npos) << run.err;
}

TEST(Band, AnswerOtherThanZeroOrOneRestoresTheDefaultsAndAsksAgain) {
  const auto run = dialogue(STATISTICAL + Answers{"5", "0"});
  EXPECT_EQ(countOf(run.out, BAND_QUESTION), 2u);
  EXPECT_EQ(run.out.find(BAND_PROMPT), std::string::npos);
  const std::string display = afterLast(run.out, DISPLAY_HEAD);
  EXPECT_NE(display.find("WL  =      0.10000 [m]"), std::string::npos);
  EXPECT_NE(display.find("WU  =    100.00000 [m]"), std::string::npos);
}

TEST(Band, EnteredLimitsAreShownForConfirmation) {
  const auto run = dialogue(STATISTICAL + Answers{"1", "1 50"});
  EXPECT_NE(run.out.find(onScreen("   dla dolnej granicy dlugosci fali  WL =        1.00000 [m]")), std::string::npos);
  EXPECT_NE(run.out.find(onScreen("   dla gornej granicy dlugosci fali  WU =       50.00000 [m]")), std::string::npos);
}

TEST(Band, ChangedStepsAlwaysAskForTheBandAgain) {
  const auto run = dialogue(TO_DISPLAY + Answers{"1", "0.05 0.7", "1 50", "1", "0"});
  EXPECT_EQ(countOf(run.out, BAND_PROMPT), 1u);
  EXPECT_EQ(countOf(run.out, DISPLAY_HEAD), 2u);
  // The prompt for the steps comes before the band entry.
  const std::size_t steps = run.out.find(STEPS_PROMPT);
  ASSERT_NE(steps, std::string::npos);
  EXPECT_LT(steps, run.out.find(BAND_PROMPT));
}

TEST(RoadClass, FirstCatalogueIsShownWithItsPrompt) {
  const auto run = dialogue(TO_CATALOGUE + Answers{"1"});
  EXPECT_NE(run.out.find(FIRST_CATALOGUE_ROW), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(onScreen("19       ...            bardzo zly      .5130         2.14      0.0163000") + "\r\n" +
                         onScreen(CODE_PROMPT)),
            std::string::npos);
  EXPECT_EQ(run.out.find(ISO_CATALOGUE_ROW), std::string::npos);
}

struct Refusal {
  const char* what;
  Answers answers;
  std::string catalogueRow;
};

TEST(RoadClass, RefusedCodeGivesFiftyMessagesThenTheSameCatalogue) {
  const Refusal cases[] = {
      {"code 20 in the first catalogue", TO_CATALOGUE + Answers{"1", "20"}, FIRST_CATALOGUE_ROW},
      {"code 31 in the first catalogue", TO_CATALOGUE + Answers{"1", "31"}, FIRST_CATALOGUE_ROW},
      {"code 5 in the ISO catalogue", TO_CATALOGUE + Answers{"2", "5"}, ISO_CATALOGUE_ROW},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = dialogue(c.answers);
    EXPECT_EQ(countOf(run.out, INVALID_CODE), 50u);
    EXPECT_EQ(countOf(run.out, c.catalogueRow), 2u);
    EXPECT_EQ(countOf(run.out, CODE_PROMPT), 2u);
    // The catalogue comes back only after the last of the fifty messages.
    const std::string rest = afterLast(run.out, INVALID_CODE);
    EXPECT_NE(rest.find(c.catalogueRow), std::string::npos);
  }
}

TEST(RoadClass, AcceptedCodeOffersTheStandardCoherence) {
  const Answers codes[] = {TO_CATALOGUE + Answers{"1", "1"}, TO_CATALOGUE + Answers{"1", "19"},
                           TO_CATALOGUE + Answers{"0", "31"}, TO_CATALOGUE + Answers{"3", "36"},
                           TO_CATALOGUE + Answers{"1", "20", "4"}};
  for (const Answers& a : codes) {
    SCOPED_TRACE(a.back());
    const auto run = dialogue(a);
    EXPECT_NE(run.out.find(onScreen("    WKO  =      0.20000 [-]")), std::string::npos);
    EXPECT_EQ(countOf(run.out, WKO_QUESTION), 1u);
  }
}

TEST(Coherence, AnswerOtherThanOneKeepsTheStandardValue) {
  for (const char* answer : {"0", "2"}) {
    SCOPED_TRACE(answer);
    const auto run = dialogue(TO_COHERENCE + Answers{answer});
    EXPECT_EQ(countOf(run.out, WKO_QUESTION), 1u);
    EXPECT_EQ(run.out.find(WKO_PROMPT), std::string::npos);
    // The dialogue has gone past this stage: the run ended at a later read.
    EXPECT_EQ(run.err.find(waitingAt(542)), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(waitingAt(535)), std::string::npos) << run.err;
  }
}

TEST(Coherence, NewValueIsShownAndTheQuestionAskedAgain) {
  const auto run = dialogue(TO_COHERENCE + Answers{"1", "0.35"});
  EXPECT_EQ(countOf(run.out, WKO_PROMPT), 1u);
  EXPECT_EQ(countOf(run.out, WKO_QUESTION), 2u);
  const std::string second = afterLast(run.out, WKO_PROMPT);
  EXPECT_NE(second.find(onScreen("    WKO  =      0.35000 [-]")), std::string::npos) << second;
}

// Values that the later formulas cannot use are refused after their read;
// the prompt comes again and the same read repeats.
struct RefusedValue {
  const char* what;
  Answers answers;
  std::string prompt;
  int read;
};

TEST(RefusedValues, AreAskedForAgainWithTheSamePrompt) {
  const RefusedValue cases[] = {
      {"DEX = 0 in the change loop", TO_DISPLAY + Answers{"1", "0 0.7"}, STEPS_PROMPT, 416},
      {"negative DEY in the change loop", TO_DISPLAY + Answers{"1", "0.1 -0.7"}, STEPS_PROMPT, 416},
      {"DEY = 0 in the change loop", TO_DISPLAY + Answers{"1", "0.1 0"}, STEPS_PROMPT, 416},
      {"DEY = -0 in the change loop", TO_DISPLAY + Answers{"1", "0.1 -0"}, STEPS_PROMPT, 416},
      {"DEY = 0 on the measured path", {"1", "1", "0.1 0"}, MEASURED_PROMPT, 290},
      {"DEX too large for a Real", TO_DISPLAY + Answers{"1", "1e39 0.7"}, STEPS_PROMPT, 416},
      {"DEX = 0 on the measured path", {"1", "1", "0 0.7"}, MEASURED_PROMPT, 290},
      {"negative DEY on the measured path", {"1", "1", "0.1 -0.7"}, MEASURED_PROMPT, 290},
      {"WL = 0", STATISTICAL + Answers{"1", "0 100"}, BAND_PROMPT, 357},
      {"negative WU", STATISTICAL + Answers{"1", "0.1 -100"}, BAND_PROMPT, 357},
      {"negative SLA", {"0", "1", "1", "-0.1"}, SLA_PROMPT, 268},
      {"negative WKO", TO_COHERENCE + Answers{"1", "-0.2"}, WKO_PROMPT, 535},
  };
  for (const RefusedValue& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = dialogue(c.answers);
    EXPECT_EQ(countOf(run.out, REFUSED), 1u);
    EXPECT_EQ(countOf(run.out, c.prompt), 2u);
    // The prompt follows the refusal, before anything else is shown or read.
    const std::string rest = afterLast(run.out, REFUSED);
    EXPECT_NE(rest.find(c.prompt), std::string::npos);
    EXPECT_NE(run.err.find(waitingAt(c.read)), std::string::npos) << run.err;
  }
}

// DEY = 0 would make the slope across the traces divide by zero.  Refused
// in the change loop, it is asked for again with DEX; the band comes only
// after steps that are accepted, and the grid shown is theirs.
TEST(RefusedValues, ZeroTraceDistanceInTheChangeLoopIsAskedAgain) {
  const auto run = dialogue(TO_DISPLAY + Answers{"1", "0.1 0", "0.1 1.5", "0.1 100", "1"});
  EXPECT_EQ(countOf(run.out, REFUSED), 1u);
  EXPECT_EQ(countOf(run.out, STEPS_PROMPT), 2u);
  EXPECT_EQ(countOf(run.out, BAND_PROMPT), 1u);
  EXPECT_LT(run.out.rfind(STEPS_PROMPT), run.out.find(BAND_PROMPT));
  EXPECT_LT(run.out.find(REFUSED), run.out.rfind(STEPS_PROMPT));
  EXPECT_EQ(run.out.find("DEY =      0.00000"), std::string::npos);
  const std::string display = afterLast(run.out, DISPLAY_HEAD);
  EXPECT_NE(display.find("DEY =      1.50000 [m]"), std::string::npos) << display;
  EXPECT_NE(display.find("ALY =      1.50000 [m]"), std::string::npos) << display;
  EXPECT_NE(run.err.find(waitingAt(411)), std::string::npos) << run.err;
}

TEST(RefusedValues, RefusalComesBeforeAnyEchoOrConfirmation) {
  const auto run = dialogue({"0", "1", "1", "-0.1", "0.1", "1"});
  EXPECT_EQ(run.out.find("SLA =     -0.1000000"), std::string::npos);
  EXPECT_EQ(countOf(run.out, "Czy wartosc SLA jest poprawnie wprowadzona ?"), 1u);
  EXPECT_NE(run.out.find(onScreen("  SLA =      0.1000000 [m]")), std::string::npos);
  EXPECT_NE(run.err.find(waitingAt(346)), std::string::npos) << run.err;
}

TEST(RefusedValues, NullAnswerKeepsTheRefusedValueAndIsRefusedAgain) {
  const auto run = dialogue(TO_DISPLAY + Answers{"1", "0 0.7", "/", "0.05 0.7"});
  EXPECT_EQ(countOf(run.out, REFUSED), 2u);
  EXPECT_EQ(countOf(run.out, STEPS_PROMPT), 3u);
  EXPECT_NE(run.err.find(waitingAt(357)), std::string::npos) << run.err;
}

TEST(RefusedValues, ZeroIsAcceptedWhereZeroIsMeaningful) {
  const Transition cases[] = {
      {"SLA = 0 means no smoothing", {"0", "1", "1", "0"}, 275},
      {"WKO = 0 means independent traces", TO_COHERENCE + Answers{"1", "0"}, 542},
  };
  for (const Transition& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = dialogue(c.answers);
    EXPECT_EQ(run.out.find(REFUSED), std::string::npos);
    EXPECT_NE(run.err.find(waitingAt(c.nextRead)), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace niwelak::e2e
