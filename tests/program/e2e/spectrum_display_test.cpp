// The optional display of the frequency grid and the road spectrum, and the
// warnings of the exponential when the coherence underflows.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "program/e2e/results_parsing.h"
#include "program/e2e/run_program.h"
#include "program/e2e/typical_pass.h"

namespace niwelak::e2e {
namespace {

const std::string DASHES_72(72, '-');
const std::string OMEGA_HEAD = "Czestosc kolowa drogi  [rad/m] :";
const std::string GWM_HEAD = "Gestosc widmowa mocy nierownosci drogi  [m**3/rad] :";
const std::string FILTERED_HEADING = "\r\n\r\n\r\nCzestosc kolowa drogi i gestosc widmowa nierownosci\r\n"
                                     "- wartosci po filtracji (model pneumatyka : MSS)  :\r\n" +
                                     DASHES_72 + "\r\n\r\n";
const std::string UNFILTERED_HEADING = "\r\n\r\n\r\nCzestosc kolowa drogi i gestosc widmowa nierownosci\r\n"
                                       "- wartosci bez fltracjii MSS .\r\n" +
                                       DASHES_72 + "\r\n\r\n";

// Typical pass (filter with SLA = 0.1, class 6), display switched on.
Answers filteredWithDisplay() {
  Answers a = typicalPassAnswers();
  a[10] = "1";
  return a;
}

// No filter, default band, the given catalogue and code, display on.
Answers unfilteredWithDisplay(const std::string& catalogue, const std::string& code) {
  return {"0", "0", "1", "0", "0", catalogue, code, "0", "1", "0", "1"};
}

// One list of the display: the 103 lines of five fields of 15 under its
// heading, as records again (the first blank went to carriage control).
std::vector<std::string> listUnder(const std::vector<std::string>& lines, const std::string& head) {
  const long at = findLine(lines, head);
  EXPECT_GE(at, 2) << head;
  if (at < 2) return {};
  EXPECT_EQ(lines[at - 1], "");
  EXPECT_EQ(lines[at - 2], "");
  EXPECT_EQ(lines[at + 1], "");
  std::vector<std::string> values;
  for (long i = at + 2; i < at + 2 + 103 && i < static_cast<long>(lines.size()); ++i) {
    const std::string record = " " + lines[i];
    const std::size_t expected = i < at + 2 + 102 ? 75u : 45u;
    EXPECT_EQ(record.size(), expected) << head << " line " << i - at - 1;
    for (const auto& f : fields(record, 15)) values.push_back(f);
  }
  EXPECT_EQ(values.size(), 513u) << head;
  return values;
}

struct Shown {
  std::vector<std::string> omega, gwm;
};

Shown displayed(const ProgramRun& run) {
  const std::vector<std::string> lines = screenLines(run.out);
  return {listUnder(lines, OMEGA_HEAD), listUnder(lines, GWM_HEAD)};
}

TEST(SpectrumDisplay, HeadingTellsWhetherTheSpectrumIsFiltered) {
  const ProgramRun filtered = runProgram(answers(filteredWithDisplay()), withoutMessages());
  EXPECT_EQ(filtered.exitCode, 0) << filtered.err;
  EXPECT_EQ(countOf(filtered.out, FILTERED_HEADING + "\r\n\r\n" + OMEGA_HEAD + "\r\n\r\n"), 1u);
  EXPECT_EQ(countOf(filtered.out, "bez fltracjii"), 0u);

  const ProgramRun unfiltered = runProgram(answers(unfilteredWithDisplay("1", "6")), withoutMessages());
  EXPECT_EQ(unfiltered.exitCode, 0) << unfiltered.err;
  EXPECT_EQ(countOf(unfiltered.out, UNFILTERED_HEADING + "\r\n\r\n" + OMEGA_HEAD + "\r\n\r\n"), 1u);
  EXPECT_EQ(countOf(unfiltered.out, "po filtracji"), 0u);

  // Any answer but 1 shows neither list.
  for (const char* no : {"0", "2", "-1"}) {
    Answers a = filteredWithDisplay();
    a[10] = no;
    const ProgramRun run = runProgram(answers(a), withoutMessages());
    EXPECT_EQ(run.exitCode, 0) << no;
    EXPECT_EQ(countOf(run.out, OMEGA_HEAD), 0u) << no;
    EXPECT_EQ(countOf(run.out, GWM_HEAD), 0u) << no;
  }
}

TEST(SpectrumDisplay, ListsTheGridAndTheSpectrumFiveToALine) {
  const ProgramRun run = runProgram(answers(filteredWithDisplay()), withoutMessages());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Shown shown = displayed(run);
  ASSERT_EQ(shown.omega.size(), 513u);
  ASSERT_EQ(shown.gwm.size(), 513u);

  const Grid grid;
  EXPECT_EQ(shown.omega[1], "      0.0613592");
  EXPECT_EQ(shown.omega[512], fieldF(grid.omega(513), 15, 7));
  for (int i = 1; i <= 513; ++i) EXPECT_EQ(shown.omega[i - 1], fieldF(grid.omega(i), 15, 7)) << "OMEGA " << i;

  // Both ends below the lower band limit are zero; everything above it is
  // inside the band, since the grid stops at pi / DEX.
  EXPECT_EQ(shown.gwm[0], "  0.0000000E+00");
  EXPECT_EQ(shown.gwm[1], "  0.0000000E+00");
  for (int i = 3; i <= 513; ++i) EXPECT_GT(number(shown.gwm[i - 1]), 0.0) << "GWM " << i;
}

struct SpectrumCase {
  const char* what;
  Answers answers;
  float we, gwm0;
  bool filter;
  float sla;
  Grid grid;
};

TEST(SpectrumDisplay, ValuesFollowTheClassLawAndTheFilter) {
  Grid narrow;
  narrow.wu = 50.0f;
  const SpectrumCase cases[] = {
      {"class 6 filtered", filteredWithDisplay(), 2.18f, 6.0e-6f, true, 0.1f, Grid{}},
      {"class 6", unfilteredWithDisplay("1", "6"), 2.18f, 6.0e-6f, false, 0.0f, Grid{}},
      {"class 4", unfilteredWithDisplay("1", "4"), 1.72f, 5.63e-5f, false, 0.0f, Grid{}},
      {"class 33", unfilteredWithDisplay("2", "33"), 2.0f, 1.6e-5f, false, 0.0f, Grid{}},
      {"class 6, WU = 50", {"0", "0", "1", "1", "0.1 50", "1", "0", "1", "6", "0", "1", "0", "1"},
       2.18f, 6.0e-6f, false, 0.0f, narrow},
  };
  for (const SpectrumCase& c : cases) {
    const ProgramRun run = runProgram(answers(c.answers), withoutMessages());
    ASSERT_EQ(run.exitCode, 0) << c.what << run.err;
    const Shown shown = displayed(run);
    ASSERT_EQ(shown.gwm.size(), 513u) << c.what;
    // The last point of the filtered spectrum sits where sin(OMEGA * SLA) has
    // its zero: its few remaining digits say nothing about the program.
    const int last = c.filter ? 512 : 513;
    for (int i = 1; i <= last; ++i) {
      const double expected = roadSpectrum(c.grid, i, c.we, c.gwm0, c.filter, c.sla);
      const double shownValue = number(shown.gwm[i - 1]);
      if (expected == 0.0) {
        EXPECT_EQ(shown.gwm[i - 1], "  0.0000000E+00") << c.what << " GWM " << i;
      } else {
        EXPECT_NEAR(shownValue, expected, halfUnitOfE(shown.gwm[i - 1]) + 2e-6 * expected)
            << c.what << " GWM " << i;
      }
    }
  }
}

TEST(SpectrumDisplay, StatedFiguresOfTheSpectrum) {
  const Shown class33 = displayed(runProgram(answers(unfilteredWithDisplay("2", "33")), withoutMessages()));
  const Shown class4 = displayed(runProgram(answers(unfilteredWithDisplay("1", "4")), withoutMessages()));
  ASSERT_EQ(class33.gwm.size(), 513u);
  ASSERT_EQ(class4.gwm.size(), 513u);
  // Stated to six digits; the display shows seven.
  auto near = [](const std::string& field, double stated, double halfUnit) {
    return std::fabs(number(field) - stated) <= halfUnit + halfUnitOfE(field);
  };
  EXPECT_TRUE(near(class33.gwm[2], 1.06243e-3, 0.5e-8)) << class33.gwm[2];
  EXPECT_TRUE(near(class33.gwm[512], 1.62114e-8, 0.5e-13)) << class33.gwm[512];
  EXPECT_TRUE(near(class4.gwm[2], 2.07770e-3, 0.5e-8)) << class4.gwm[2];

  // The squared filter factor is the ratio of the filtered to the unfiltered
  // spectrum of the same class.
  const Shown filtered = displayed(runProgram(answers(filteredWithDisplay()), withoutMessages()));
  const Shown plain = displayed(runProgram(answers(unfilteredWithDisplay("1", "6")), withoutMessages()));
  ASSERT_EQ(filtered.gwm.size(), 513u);
  ASSERT_EQ(plain.gwm.size(), 513u);
  auto ratio = [&](int i) { return number(filtered.gwm[i - 1]) / number(plain.gwm[i - 1]); };
  EXPECT_NEAR(ratio(3), 0.99995, 0.5e-5 + 2e-6);
  EXPECT_NEAR(ratio(257), 0.405285, 0.5e-6 + 2e-6);
  EXPECT_LT(ratio(513), 1e-12);
}

// The warnings that REALXY1's exponential gives at the frequencies where
// OM * COHEXP underflows, counted from the same arithmetic: a running sum of
// DOMEGA for OM, the exponent formed from the unrounded new OM.
int expectedUnderflows(float wko) {
  const Grid grid;
  const float domega = grid.domega();
  const float ydist = static_cast<float>(1 * static_cast<long double>(grid.dey));
  const float cohexp = static_cast<float>(-(static_cast<long double>(wko) * ydist) / 1.0f);
  const float limit = 88.7228394f;
  float om = 0.0f;
  int count = 0;
  for (int k = 2; k <= Grid::ND; ++k) {
    const long double next = static_cast<long double>(om) + domega;
    const float exponent = static_cast<float>(next * cohexp);
    om = static_cast<float>(next);
    if (std::fabs(exponent) >= limit) ++count;
  }
  // Passes 2 and 3 both evaluate the coherence at every line.
  return 2 * count;
}

TEST(SpectrumDisplay, UnderflowingCoherenceWarnsAndThePassGoesOn) {
  Answers a = filteredWithDisplay();
  a[9] = "1";
  a.insert(a.begin() + 10, {"20", "0"});
  const ProgramRun run = runProgram(answers(a), withoutMessages());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("\r\n   KONIEC OBLICZEN\r\n"), std::string::npos);
  EXPECT_NE(run.out.find("\r\n    WKO  =     20.00000 [-]"), std::string::npos);
  EXPECT_TRUE(run.resultsExists);

  const std::string first = "\r\nError in F@EX3     Error number 1008\r\n";
  ASSERT_EQ(run.err.rfind(first, 0), 0u) << run.err.substr(0, 200);
  const std::regex warning(
      "\r\nError in F@EX3     Error number 1008\r\n"
      "Called at REALXY1  \\+ 0x[0-9A-F]{5}\r\n"
      "Called at NIWELAKA \\+ 0x[0-9A-F]{5}\r\n");
  int count = 0;
  std::size_t at = 0;
  while (at < run.err.size()) {
    const std::size_t next = run.err.find(first, at + 1);
    const std::string one = run.err.substr(at, next == std::string::npos ? std::string::npos : next - at);
    ASSERT_TRUE(std::regex_match(one, warning)) << "warning " << count + 1 << ": " << one;
    ++count;
    at = next == std::string::npos ? run.err.size() : next;
  }
  EXPECT_EQ(count, expectedUnderflows(20.0f));
  EXPECT_GT(count, 0);

  // With the standard coefficient nothing underflows and nothing is reported.
  ASSERT_EQ(expectedUnderflows(0.2f), 0);
  const ProgramRun quiet = runProgram(answers(filteredWithDisplay()), withoutMessages());
  EXPECT_EQ(quiet.err, "");
}

// A warning goes to standard error between two console records and leaves
// the console as it was: the line of the record before it stays open, and
// the next record starts it anew with its own CR LF, as without a warning.
TEST(SpectrumDisplay, WarningLeavesTheConsoleLineOpen) {
  Answers warned = typicalPassAnswers();
  warned[9] = "1";
  warned.insert(warned.begin() + 10, {"20", "0"});
  const std::string around =
      "\r\n\r\n\r\nGenerowanie realizacji  IY=    1   (przed wywolaniem REALXY1)"
      "\r\n\r\n" + std::string(24, ' ') + "IY=    1   (po wywolaniu REALXY1)"
      "\r\n\r\n\r\nCzy wyswietlic na monitorze wartosci realizacji ?";
  const ProgramRun withWarnings = runProgram(answers(warned), withoutMessages());
  EXPECT_EQ(withWarnings.exitCode, 0);
  EXPECT_NE(withWarnings.err.find("\r\nError in F@EX3     Error number 1008\r\n"), std::string::npos);
  EXPECT_EQ(countOf(withWarnings.out, around), 1u);
  const ProgramRun without = runProgram(answers(typicalPassAnswers()), withoutMessages());
  EXPECT_EQ(without.err, "");
  EXPECT_EQ(countOf(without.out, around), 1u);
}

}  // namespace
}  // namespace niwelak::e2e
