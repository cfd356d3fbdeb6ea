// The generation stage as the user sees it: the listing of the grid, the
// statistics table of both traces and their slopes, and the step check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "program/e2e/results_parsing.h"
#include "program/e2e/run_program.h"
#include "program/e2e/typical_pass.h"

namespace niwelak::e2e {
namespace {

// The typical pass with the given answer to the listing question.
Answers typicalWithListing(const std::string& answer) {
  Answers a = typicalPassAnswers();
  a[11] = answer;
  return a;
}

const std::string LISTING_HEAD = "Realizacja nierownosci drogi generowana na podstawie";
const std::string TABLE_HEAD = "Parametry statystyczne 2 realizacji (obliczane dla wezlow siatki dwoch sladow) :";
const std::string STEP_CHECK = "Wartosc  H obliczona w podprogramie REALXY1 wynosi";

// One trace of the listing: its printed fields, in order.
struct Trace {
  std::vector<std::string> fields;
  std::vector<double> values;
};

// Reads the listing and checks its layout: header, then per trace an empty
// line, " IY =" with the trace number, the underline and 171 lines of six
// E12.5 heights (four on the last), and one empty line after the last.
std::vector<Trace> listing(const std::vector<std::string>& lines) {
  const long head = findLine(lines, LISTING_HEAD);
  EXPECT_GE(head, 0);
  if (head < 0) return {};
  long i = head + 1;
  auto next = [&]() -> std::string {
    if (i >= static_cast<long>(lines.size())) {
      ADD_FAILURE() << "listing ends early";
      return "?";
    }
    return lines[static_cast<std::size_t>(i++)];
  };
  EXPECT_EQ(next(), "gestosci widmowej mocy,  [m].");
  EXPECT_EQ(next(), std::string(70, '-'));
  EXPECT_EQ(next(), "");
  std::vector<Trace> traces;
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(next(), "") << "trace " << j;
    EXPECT_EQ(next(), "IY =    " + std::to_string(j));
    EXPECT_EQ(next(), "----------");
    Trace t;
    for (int row = 1; row <= 171; ++row) {
      // The record's first character is the blank of 1X, taken by carriage control.
      const std::string line = next();
      EXPECT_EQ(line.size(), row < 171 ? 72u : 48u) << "trace " << j << " row " << row;
      for (const auto& f : fields(line, 12)) {
        EXPECT_EQ(fieldE(static_cast<float>(number(f)), 12, 5), f) << "trace " << j << " row " << row;
        t.fields.push_back(f);
        t.values.push_back(number(f));
      }
    }
    EXPECT_EQ(t.values.size(), 1024u);
    traces.push_back(t);
  }
  EXPECT_EQ(next(), "");
  // The statistics table follows with its own empty line first.
  EXPECT_EQ(next(), "");
  EXPECT_EQ(next(), TABLE_HEAD);
  return traces;
}

TEST(Listing, OnlyTheAnswerOneListsTheGrid) {
  const ProgramRun listed = runProgram(answers(typicalWithListing("1")), withoutMessages());
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const std::vector<Trace> traces = listing(screenLines(listed.out));
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(countOf(listed.out, "\r\nIY =    "), 2u);

  for (const char* answer : {"0", "2", "-1"}) {
    const ProgramRun run = runProgram(answers(typicalWithListing(answer)), withoutMessages());
    EXPECT_EQ(run.exitCode, 0) << answer;
    EXPECT_EQ(countOf(run.out, LISTING_HEAD), 0u) << answer;
    EXPECT_EQ(countOf(run.out, "\r\nIY =    "), 0u) << answer;
    // The listing changes nothing else: the same table follows the question.
    const std::vector<std::string> lines = screenLines(run.out);
    const long question = findLine(lines, "Czy wyswietlic na monitorze wartosci realizacji ?");
    ASSERT_GE(question, 0) << answer;
    const auto q = static_cast<std::size_t>(question);
    ASSERT_LT(q + 4, lines.size()) << answer;
    EXPECT_EQ(lines[q + 1], "(1-Tak , 0-Nie)   - Wybierz !") << answer;
    EXPECT_EQ(lines[q + 2], "") << answer;
    EXPECT_EQ(lines[q + 3], "") << answer;
    EXPECT_EQ(lines[q + 4], TABLE_HEAD) << answer;
  }
}

TEST(Listing, GenerationRunsOnceForTheTwoTraces) {
  const ProgramRun run = runProgram(answers(typicalPassAnswers()), withoutMessages());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(countOf(run.out, "\r\nGenerowanie realizacji  IY=    1   (przed wywolaniem REALXY1)\r\n\r\n"
                             "                        IY=    1   (po wywolaniu REALXY1)\r\n\r\n"),
            1u);
  EXPECT_EQ(countOf(run.out, "Generowanie realizacji"), 1u);
}

TEST(Listing, FirstTraceIsTheProfileOfTheResultsFile) {
  const ProgramRun run = runProgram(answers(typicalWithListing("1")), withoutMessages());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<Trace> traces = listing(screenLines(run.out));
  ASSERT_EQ(traces.size(), 2u);
  const std::vector<std::string> recs = records(run.results);
  const std::size_t profile = 1 + 1024 + 4 + 3 + 1 + 5 + 4 + 5;
  ASSERT_GE(recs.size(), profile + 1024);
  for (std::size_t n = 0; n < 1024; ++n) {
    // DK of interval n is the height at node n with nine digits, enough to
    // give back the float itself; the listing shows it with five.
    const float height = static_cast<float>(number(recs[1 + n].substr(58, 19)));
    EXPECT_EQ(traces[0].fields[n], fieldE(height, 12, 5)) << "node " << n + 1;
    EXPECT_EQ(recs[profile + n].substr(16, 15), fieldE(height, 15, 7)) << "node " << n + 1;
  }
  // With WKO = 0.2 and DEY = 0.7 the second trace is a trace of its own.
  EXPECT_NE(traces[0].fields, traces[1].fields);
}

// The five statistics of `v` as the table defines them.
struct Five {
  double mean, rms, sd, min, max;
};
Five statistics(const std::vector<double>& v) {
  double sum = 0, squares = 0;
  for (double x : v) {
    sum += x;
    squares += x * x;
  }
  const double mean = sum / static_cast<double>(v.size());
  const double q = squares / static_cast<double>(v.size());
  return {mean, std::sqrt(q), std::sqrt(std::max(0.0, q - mean * mean)), *std::min_element(v.begin(), v.end()),
          *std::max_element(v.begin(), v.end())};
}

// Checks one row of the table against the statistics of `v`, each printed
// value read with an error bound of `eps` on every element of v: the mean,
// the norms and the extremes all move by at most eps.  The program's float
// sums add a relative error of the order of n units in the last place.
void expectRow(const std::string& line, const std::string& label, const std::vector<double>& v, double eps) {
  ASSERT_EQ(line.substr(0, label.size()), label);
  const std::vector<std::string> printed = fields(line.substr(label.size()), 11);
  ASSERT_EQ(printed.size(), 5u) << line;
  const Five s = statistics(v);
  double meanAbs = 0;
  for (double x : v) meanAbs += std::fabs(x);
  meanAbs /= static_cast<double>(v.size());
  const double sums = 2048 * std::ldexp(1.0, -24);
  const double expected[5] = {s.mean, s.rms, s.sd, s.min, s.max};
  const double rounding[5] = {sums * meanAbs, sums * s.rms, sums * s.rms, 0, 0};
  const char* names[5] = {"mean", "rms", "sd", "min", "max"};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(fieldE(static_cast<float>(number(printed[c])), 11, 4), printed[c]) << line;
    EXPECT_NEAR(number(printed[c]), expected[c], halfUnitOfE(printed[c]) + eps + rounding[c])
        << label << names[c];
  }
}

TEST(StatisticsTable, RowsCoverBothTracesAndTheirSlopes) {
  const ProgramRun run = runProgram(answers(typicalWithListing("1")), withoutMessages());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = screenLines(run.out);
  const std::vector<Trace> traces = listing(lines);
  ASSERT_EQ(traces.size(), 2u);
  const long head = findLine(lines, TABLE_HEAD);
  ASSERT_GE(head, 0);
  const auto at = static_cast<std::size_t>(head);
  EXPECT_EQ(lines[at + 1], std::string(70, '-'));
  EXPECT_EQ(lines[at + 2], "");
  EXPECT_EQ(lines[at + 3], "                         Wart.sr. Wart.skut.  Sr.od.kw.  Wart.min.  Wart.max.");

  double eps = 0;
  std::vector<double> heights;
  for (const Trace& t : traces) {
    for (std::size_t n = 0; n < t.fields.size(); ++n) {
      eps = std::max(eps, halfUnitOfE(t.fields[n]));
      heights.push_back(t.values[n]);
    }
  }
  // Heights: all 2048 nodes of both traces.
  expectRow(lines[at + 4], "Wys. nierownosci  [m] ", heights, eps);

  // Slopes from the listed heights: along each periodic trace by central
  // differences over 2H, across the traces by their difference over DEY.
  const Grid grid;
  const double h = grid.h();
  std::vector<double> alongX, alongY;
  for (const Trace& t : traces) {
    for (std::size_t n = 0; n < 1024; ++n) {
      alongX.push_back((t.values[(n + 1) % 1024] - t.values[(n + 1023) % 1024]) / (2 * h));
    }
  }
  for (int j = 0; j < 2; ++j) {
    for (std::size_t n = 0; n < 1024; ++n) alongY.push_back((traces[1].values[n] - traces[0].values[n]) / grid.dey);
  }
  expectRow(lines[at + 5], "1-sza poch.wzgl.x [-] ", alongX, eps / h);
  expectRow(lines[at + 6], "1-sza poch.wzgl.y [-] ", alongY, 2 * eps / grid.dey);
  EXPECT_EQ(lines[at + 7], "");

  // The first trace alone has a smaller spread than the two together, so a
  // row over one trace would not pass the check above; make sure of it.
  const std::vector<double> first(heights.begin(), heights.begin() + 1024);
  EXPECT_GT(std::fabs(statistics(first).rms - statistics(heights).rms), 10 * eps);
}

struct StepCheckCase {
  const char* what;
  Answers answers;
  bool shown;
};

TEST(StepCheck, IsShownOnlyForStatisticalInput) {
  const StepCheckCase cases[] = {
      {"IST = 0", typicalPassAnswers(), true},
      {"IST = 0 without filter", {"0", "0", "1", "0", "0", "1", "6", "0", "0", "0", "1"}, true},
      {"IST = 2", {"2", "1", "0", "0", "1", "6", "0", "0", "0", "1"}, false},
      {"IST = -1", {"-1", "1", "0", "0", "1", "6", "0", "0", "0", "1"}, false},
  };
  const Grid grid;
  for (const StepCheckCase& c : cases) {
    const ProgramRun run = runProgram(answers(c.answers), withoutMessages());
    ASSERT_EQ(run.exitCode, 0) << c.what << run.err;
    const std::vector<std::string> lines = screenLines(run.out);
    long last = -1;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind("1-sza poch.wzgl.y [-] ", 0) == 0) last = static_cast<long>(i);
    ASSERT_GE(last, 0) << c.what;
    std::vector<std::string> expected = {""};
    if (c.shown) {
      const std::vector<std::string> check = {STEP_CHECK, " H=" + fieldE(grid.h(), 15, 7) + " [m]",
                                              "(powinna byc rowna wartosci DEX)"};
      expected.insert(expected.end(), check.begin(), check.end());
    }
    expected.insert(expected.end(), {"", "Podejmij decyzje :"});
    for (std::size_t k = 0; k < expected.size(); ++k) {
      ASSERT_LT(static_cast<std::size_t>(last) + 1 + k, lines.size()) << c.what;
      EXPECT_EQ(lines[static_cast<std::size_t>(last) + 1 + k], expected[k]) << c.what;
    }
    EXPECT_EQ(countOf(run.out, STEP_CHECK), c.shown ? 1u : 0u) << c.what;
  }
}

}  // namespace
}  // namespace niwelak::e2e
