// The results file NIWZBIOR.WYN: the block each pass appends, and what its
// numbers must satisfy whatever the maths library: the profile's mean and
// spread, and a spline table that evaluates back to the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "program/e2e/results_parsing.h"
#include "program/e2e/run_program.h"
#include "program/e2e/typical_pass.h"

namespace niwelak::e2e {
namespace {

// The typical pass with the decision "start again" in place of "finish".
Answers typicalThenAgain() {
  Answers a = typicalPassAnswers();
  a.back() = "0";
  return a;
}

std::string fieldI(int value, int w) {
  const std::string digits = std::to_string(value);
  return std::string(static_cast<std::size_t>(w) - digits.size(), ' ') + digits;
}

// What one pass puts into its block apart from the realization itself.
struct Pass {
  int ist = 0;
  int ifiltr = 1;
  float sla = 0.1f;
  int nrkod = 6;
  float we = 2.18f;
  float gwm0 = 6.0e-6f;
  float wko = 0.2f;
  Grid grid;
};

const Pass TYPICAL;

// Items 10 to 16 of the block: the readable summary and the code table.
std::vector<std::string> summary(const Pass& p) {
  const Grid& g = p.grid;
  std::vector<std::string> r = {" Wyniki programu NIWELAK", " " + std::string(70, '*'), " IST    =" + fieldI(p.ist, 5)};
  if (p.ist == 0) r.push_back(" IFILTR =" + fieldI(p.ifiltr, 5));
  const std::vector<std::string> parameters = {
      " Polowa dlugosci sladu pneumatyka w warunkach  statycznych",
      "   SLA =" + fieldF(p.sla, 15, 7) + " [m]",
      "",
      " Parametry programu NIWELAK",
      " " + std::string(70, '-'),
      " Liczba punktow w sladzie ......................... NX  =" + fieldI(1024, 5),
      " Liczba sladow .................................... NY  =" + fieldI(2, 5),
      " Krok dyskretyzacji realizacji w kierunku x   ..... DEX =" + fieldF(g.dex, 13, 5) + " [m]",
      " Odstep pomiedzy sladami (krok w kierunku y)  ..... DEY =" + fieldF(g.dey, 13, 5) + " [m]",
      " Dlugosc podstawowego prostokata realizacji (kierunek x)",
      "    ALX =" + fieldF(g.alx(), 13, 5) + " [m]",
      " Szerokosc podstawowego prostokata realizacji (kierunek y)",
      "    ALY =" + fieldF(g.aly(), 13, 5) + " [m]",
      ""};
  r.insert(r.end(), parameters.begin(), parameters.end());
  if (p.ist == 0) {
    const std::vector<std::string> description = {
        " Realizacja wygenerowana na podstawie opisu statystycznego.",
        std::string(70, '-'),
        "",
        " ********  Nr kodu typu drogi  =" + fieldI(p.nrkod, 5) + "  (patrz tez opis na koncu zbioru, po wynikach",
        "",
        " Parametry opisu statystycznego nierownosci drogi,",
        " wspolczynniki zaleznosci  (1) i (2) (patrz opis programu)",
        " WE   =" + fieldF(p.we, 15, 7) + " [ ]",
        " GWM0 =" + fieldF(p.gwm0, 15, 10) + " [m**3/rad]",
        " WKO  =" + fieldF(p.wko, 15, 7) + " [ ]",
        "",
        " Liczba punktow gestosci widmowej  ND =" + fieldI(513, 5),
        " Krok zmian czestosci kolowej drogi   DOMEGA =" + fieldF(g.domega(), 15, 7) + " [rad/m]",
        " Dolna granica dlugosci fali (ponizej niej GWM=0.)",
        "    WL =" + fieldF(g.wl, 15, 7) + " [m]",
        " Gorna granica dlugosci fali (powyzej niej GWM=0.)",
        "    WU =" + fieldF(g.wu, 15, 7) + " [m]",
        " Najdluzsza fala w widmie  DF2 =" + fieldF(g.df2(), 15, 7) + " [m]",
        "   ( DF2 <= WU )",
        " OMODD =" + fieldF(g.omodd(), 15, 7) + " [rad/m]",
        " OMODG =" + fieldF(g.omodg(), 15, 7) + " [rad/m]",
        ""};
    r.insert(r.end(), description.begin(), description.end());
  }
  const std::vector<std::string> codes = {
      "",
      "",
      "",
      " Nr      Typ drogi       Stan drogi   ~Odchylenie     Wsp. WE   Wsp. GWM0",
      " kodu                                 standard. [m]    [ ]      [m**3/rad]",
      " 31 .... B ............bardzo dobra..... .0  ? ....... 2.00..... 0.0000010",
      " 32 .... C .................. dobra..... .0  ? ....... 2.00..... 0.0000040",
      " 33 .... D ................ srednia..... .0  ? ....... 2.00..... 0.0000160",
      " 34 .... E .................... zla..... .0  ? ....... 2.00..... 0.0000640",
      " 35 .... F ..............bardzo zla..... .0  ? ....... 2.00..... 0.0002560",
      " 36 .... G ........(brak kwalifikacji).. .0  ? ....... 2.00..... 0.0010240",
      ""};
  r.insert(r.end(), codes.begin(), codes.end());
  return r;
}

// True when `field` is exactly what the field renderer makes of the number
// it shows, i.e. a well-formed field of that width and precision.
bool wellFormedE(const std::string& field, int w, int d) {
  return fieldE(static_cast<float>(number(field)), w, d) == field;
}

// The block of one pass as read back from the file.
struct Block {
  float h = 0;
  std::vector<std::array<double, 4>> coefficients;  // AK, BK, CK, DK of each interval
  std::vector<std::array<std::string, 4>> coefficientFields;
  std::vector<double> x;
  std::vector<std::string> xFields;
  std::string mean, deviation, minimum, maximum;  // the printed statistics fields
  std::size_t end = 0;                            // index of the record after the block
};

// Reads and checks the block that starts at record `start`; every record
// whose text the pass fixes must match it exactly.
Block readBlock(const std::vector<std::string>& recs, std::size_t start, const Pass& p) {
  Block b;
  std::size_t i = start;
  auto next = [&]() -> std::string {
    if (i >= recs.size()) {
      ADD_FAILURE() << "block ends early at record " << i;
      return std::string(80, '?');
    }
    return recs[i++];
  };
  auto expectNext = [&](const std::string& expected) {
    const std::size_t at = i;
    EXPECT_EQ(next(), expected) << "record " << at + 1;
  };
  auto expectAll = [&](const std::vector<std::string>& expected) {
    for (const auto& e : expected) expectNext(e);
  };

  // 1. X1, NSPL, H.
  const float h = p.grid.h();
  b.h = h;
  expectNext(" " + fieldF(0.0f, 20, 11) + "  " + fieldI(1024, 6) + "  " + fieldF(h, 20, 11));
  // 2. The coefficient table, one interval to a line.
  for (int k = 1; k <= 1024; ++k) {
    const std::string line = next();
    EXPECT_EQ(line.size(), 77u) << "coefficient line " << k;
    EXPECT_EQ(line.substr(0, 1), " ") << "coefficient line " << k;
    std::array<double, 4> c{};
    std::array<std::string, 4> f{};
    for (int j = 0; j < 4; ++j) {
      f[j] = line.substr(1 + 19 * j, 19);
      c[j] = number(f[j]);
      EXPECT_TRUE(wellFormedE(f[j], 19, 12)) << "coefficient line " << k << ": " << line;
    }
    b.coefficients.push_back(c);
    b.coefficientFields.push_back(f);
  }
  // 3 to 6. Table names, X1 and SLA, H, the statistics heading.
  expectAll({"",
             " \"Powyzej: TABLICA WSPOLCZYNNIKOW SPLINU INTERPOLACYJNEGO WPRDX\"",
             "",
             " \"        AK        \"\"       BK        \"\"       CK        \"\"       DK        \"",
             "",
             " \"X1 = \"" + fieldE(0.0f, 15, 7) + " \"(M)\"",
             " \" POLOWA DLUGOSCI SLADU  SLA =  \"" + fieldE(p.sla, 15, 7) + " \"(M) \"",
             " \" KROK PRZYROSTU ODCIETEJ H= \"" + fieldF(h, 15, 7) + " \" (M)\"",
             "",
             "",
             " \"PARAMETRY REALX\"",
             std::string(50, '.'),
             ""});
  // 7. Mean, standard deviation, minimum and maximum of the profile.
  const std::pair<std::string, std::string*> statistics[] = {
      {"     \"WARTOSC SREDNIA\"" + std::string(11, ' '), &b.mean},
      {"    \"ODCHYLENIE STANDARDOWE\"" + std::string(4, ' '), &b.deviation},
      {"    \"WARTOSC MINIMALNA\"" + std::string(8, ' '), &b.minimum},
      {"    \"WARTOSC MAKSYMALNA\"" + std::string(9, ' '), &b.maximum}};
  for (const auto& [label, field] : statistics) {
    const std::string line = next();
    EXPECT_EQ(line.substr(0, label.size()), label);
    *field = line.size() >= label.size() ? line.substr(label.size()) : "";
    EXPECT_EQ(field->size(), 15u) << line;
    EXPECT_TRUE(wellFormedE(*field, 15, 7)) << line;
  }
  // 8. The profile heading.
  expectAll({"",
             "\" REALIZACJA NIEROWNOSCI DROGI :\"",
             "\" " + std::string(45, '.') + "\"",
             "\"  ( odcieta XOD [M], obok wysokosc nierownosci X(I) [M] )\"",
             ""});
  // 9. The profile: abscissa X1 + (I-1)*H formed as a real, and the height.
  for (int n = 1; n <= 1024; ++n) {
    const std::string line = next();
    const float xod = static_cast<float>(0.0f + (n - 1) * static_cast<long double>(h));
    EXPECT_EQ(line.substr(0, 16), " " + fieldE(xod, 15, 7)) << "profile line " << n;
    EXPECT_EQ(line.size(), 31u) << "profile line " << n;
    const std::string field = line.size() >= 31 ? line.substr(16, 15) : "";
    EXPECT_TRUE(wellFormedE(field, 15, 7)) << "profile line " << n << ": " << line;
    b.xFields.push_back(field);
    b.x.push_back(number(field));
  }
  // 10 to 16. Summary of the pass and the code table.
  expectAll(summary(p));
  b.end = i;
  return b;
}

// The records of a file; every one of them must end in CR LF, and nothing
// but record ends may contain CR or LF.
std::vector<std::string> fileRecords(const std::string& file) {
  EXPECT_GE(file.size(), 2u);
  if (file.size() >= 2) {
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  }
  EXPECT_EQ(countOf(file, "\r\n"), countOf(file, "\n"));
  EXPECT_EQ(countOf(file, "\r\n"), countOf(file, "\r"));
  return records(file);
}

TEST(ResultsFile, TypicalPassLeavesOneCompleteBlock) {
  const ProgramRun run = runProgram(answers(typicalPassAnswers()), withoutMessages());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string stars(70, '*');
  const std::string banner = "\r\n   KONIEC OBLICZEN\r\n" + stars + "\r\n" + stars + "\r\n\r\n";
  ASSERT_GE(run.out.size(), banner.size());
  EXPECT_EQ(run.out.substr(run.out.size() - banner.size()), banner);
  ASSERT_TRUE(run.resultsExists);

  const std::vector<std::string> recs = fileRecords(run.results);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs[0], "        0.00000000000    1024         0.10000000100");
  const Block b = readBlock(recs, 0, TYPICAL);
  EXPECT_EQ(b.end, recs.size());
  ASSERT_EQ(b.xFields.size(), 1024u);
  // The profile runs from X1 = 0 to 1023 * H; the closing node is not listed.
  const std::size_t profile = 1 + 1024 + 4 + 3 + 1 + 5 + 4 + 5;
  EXPECT_EQ(recs[profile].substr(0, 16), "   0.0000000E+00");
  EXPECT_EQ(recs[profile + 1023].substr(0, 16), " " + fieldE(static_cast<float>(1023 * static_cast<long double>(0.1f)), 15, 7));
  EXPECT_EQ(recs[profile + 1023].substr(0, 16), "   0.1023000E+03");

  // The extremes are those of the 1024 heights listed below them.
  const auto [low, high] = std::minmax_element(b.x.begin(), b.x.end());
  EXPECT_EQ(b.minimum, b.xFields[static_cast<std::size_t>(low - b.x.begin())]);
  EXPECT_EQ(b.maximum, b.xFields[static_cast<std::size_t>(high - b.x.begin())]);
}

struct PassesCase {
  const char* what;
  Answers answers;
  std::vector<Pass> passes;
};

TEST(ResultsFile, EveryPassAppendsItsOwnBlock) {
  Pass wide = TYPICAL;
  wide.sla = 0.2f;
  Pass afterWide = wide;
  afterWide.ifiltr = 0;
  Pass otherMode = TYPICAL;
  otherMode.ist = 2;
  otherMode.ifiltr = 0;
  otherMode.sla = 0.0f;
  Pass iso = otherMode;
  iso.ist = 0;
  iso.nrkod = 33;
  iso.we = 2.0f;
  iso.gwm0 = 1.6e-5f;
  Pass roughWithCoherence = iso;
  roughWithCoherence.nrkod = 19;
  roughWithCoherence.we = 2.14f;
  roughWithCoherence.gwm0 = 1.63e-2f;
  roughWithCoherence.wko = 0.35f;
  Pass fineGrid = iso;
  fineGrid.nrkod = 6;
  fineGrid.we = 2.18f;
  fineGrid.gwm0 = 6.0e-6f;
  fineGrid.grid.dex = 0.05f;
  fineGrid.grid.dey = 0.5f;
  fineGrid.grid.wl = 0.2f;
  fineGrid.grid.wu = 40.0f;

  const PassesCase cases[] = {
      {"two typical passes", typicalThenAgain() + typicalPassAnswers(), {TYPICAL, TYPICAL}},
      {"a pass without the filter keeps the earlier SLA",
       Answers{"0", "1", "1", "0.2", "1", "0", "0", "1", "6", "0", "0", "0", "0"} +
           Answers{"0", "0", "1", "0", "0", "1", "6", "0", "0", "0", "1"},
       {wide, afterWide}},
      {"IST = 2 leaves out the filter switch and the description",
       {"2", "1", "0", "0", "1", "6", "0", "0", "0", "1"},
       {otherMode}},
      {"second catalogue", {"0", "0", "1", "0", "0", "2", "33", "0", "0", "0", "1"}, {iso}},
      {"changed coherence", {"0", "0", "1", "0", "0", "1", "19", "1", "0.35", "0", "0", "0", "1"}, {roughWithCoherence}},
      {"changed steps and band",
       {"0", "0", "1", "0", "1", "0.05 0.5", "0.2 40", "1", "0", "1", "6", "0", "0", "0", "1"},
       {fineGrid}},
  };
  for (const PassesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = runProgram(answers(c.answers), withoutMessages());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> recs = fileRecords(run.results);
    std::size_t at = 0;
    for (const Pass& p : c.passes) at = readBlock(recs, at, p).end;
    EXPECT_EQ(at, recs.size());
  }
}

// Every code of both catalogues puts into its block the coefficients that
// the catalogue tables print for it, typed here from those tables.
TEST(ResultsFile, EveryRoadClassCodeWritesItsCatalogueCoefficients) {
  struct RoadClass {
    int code;
    float we;
    float gwm0;
  };
  const RoadClass classes[] = {
      {1, 2.29f, 6.0E-7f},   {2, 1.97f, 4.5E-6f},   {3, 1.97f, 8.7E-6f},    {4, 1.72f, 5.63E-5f},
      {5, 2.20f, 1.3E-6f},   {6, 2.18f, 6.0E-6f},   {7, 2.18f, 2.23E-5f},   {8, 2.26f, 8.9E-6f},
      {9, 2.26f, 2.08E-5f},  {10, 2.15f, 4.29E-5f}, {11, 2.15f, 1.58E-4f},  {12, 1.75f, 1.37E-5f},
      {13, 1.75f, 2.28E-5f}, {14, 1.81f, 3.64E-5f}, {15, 1.81f, 3.23E-4f},  {16, 2.25f, 3.18E-5f},
      {17, 2.25f, 1.55E-4f}, {18, 2.14f, 6.02E-4f}, {19, 2.14f, 1.63E-2f},  {31, 2.0f, 1.0E-6f},
      {32, 2.0f, 4.0E-6f},   {33, 2.0f, 1.6E-5f},   {34, 2.0f, 6.4E-5f},    {35, 2.0f, 2.56E-4f},
      {36, 2.0f, 1.024E-3f},
  };
  // One run, one pass per code: no filter, default grid, WKO kept.
  Answers a;
  std::vector<Pass> passes;
  for (const RoadClass& c : classes) {
    a = a + Answers{"0", "0", "1", "0", "0", c.code <= 19 ? "1" : "2", std::to_string(c.code), "0", "0", "0", "0"};
    Pass p = TYPICAL;
    p.ifiltr = 0;
    p.sla = 0.0f;
    p.nrkod = c.code;
    p.we = c.we;
    p.gwm0 = c.gwm0;
    passes.push_back(p);
  }
  a.back() = "1";
  const ProgramRun run = runProgram(answers(a), withoutMessages());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> recs = fileRecords(run.results);
  std::size_t at = 0;
  for (const Pass& p : passes) {
    SCOPED_TRACE("code " + std::to_string(p.nrkod));
    at = readBlock(recs, at, p).end;
  }
  EXPECT_EQ(at, recs.size());
}

// Tolerance on a statistic recomputed from printed heights: the printed
// field's own half unit plus the largest half unit of the heights.
double printedSlack(const std::vector<std::string>& xFields, const std::string& statistic) {
  double worst = 0;
  for (const auto& f : xFields) worst = std::max(worst, halfUnitOfE(f));
  return worst + halfUnitOfE(statistic);
}

TEST(ResultsProfile, MeanIsZeroToRounding) {
  const ProgramRun run = runProgram(answers(typicalPassAnswers()), withoutMessages());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Block b = readBlock(records(run.results), 0, TYPICAL);
  ASSERT_EQ(b.x.size(), 1024u);
  double sum = 0;
  for (double v : b.x) sum += v;
  // The printed mean is that of the printed heights, and both vanish next
  // to the spread: the synthesis leaves out the constant line.
  EXPECT_NEAR(sum / 1024, number(b.mean), printedSlack(b.xFields, b.mean));
  EXPECT_LT(std::fabs(number(b.mean)), 1e-5 * number(b.deviation));
}

struct SpreadCase {
  const char* what;
  Answers answers;
  Pass pass;
};

TEST(ResultsProfile, SpreadFollowsTheSpectrum) {
  Pass plain = TYPICAL;
  plain.ifiltr = 0;
  plain.sla = 0.0f;
  Pass iso = plain;
  iso.nrkod = 33;
  iso.we = 2.0f;
  iso.gwm0 = 1.6e-5f;
  Pass fine = plain;
  fine.grid.dex = 0.05f;
  const SpreadCase cases[] = {
      {"class 6 without filter", {"0", "0", "1", "0", "0", "1", "6", "0", "0", "0", "1"}, plain},
      {"class 6 with filter", typicalPassAnswers(), TYPICAL},
      {"class 33", {"0", "0", "1", "0", "0", "2", "33", "0", "0", "0", "1"}, iso},
      {"class 6 on a finer grid",
       {"0", "0", "1", "0", "1", "0.05 0.7", "0.1 100", "1", "0", "1", "6", "0", "0", "0", "1"},
       fine},
  };
  for (const SpreadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = runProgram(answers(c.answers), withoutMessages());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Block b = readBlock(records(run.results), 0, c.pass);
    ASSERT_EQ(b.x.size(), 1024u);

    // The mean square of a trace is the area under the one-sided spectrum on
    // the grid, the Nyquist line counting half, whatever the phases.
    const Grid& g = c.pass.grid;
    const bool filter = c.pass.ifiltr == 1;
    long double area = 0;
    for (int k = 2; k <= 512; ++k) area += roadSpectrum(g, k, c.pass.we, c.pass.gwm0, filter, c.pass.sla);
    area += roadSpectrum(g, 513, c.pass.we, c.pass.gwm0, filter, c.pass.sla) / 2;
    const double expected = std::sqrt(static_cast<double>(area * g.domega()));
    // Parseval leaves only float rounding between the two, far inside 1e-5.
    EXPECT_NEAR(number(b.deviation), expected, 1e-5 * expected);

    double sum = 0, squares = 0;
    for (double v : b.x) {
      sum += v;
      squares += v * v;
    }
    const double mean = sum / 1024;
    EXPECT_NEAR(number(b.deviation), std::sqrt(squares / 1024 - mean * mean), printedSlack(b.xFields, b.deviation));
  }
}

// Evaluating the spline of interval k at local coordinate t, and its slope.
double value(const std::array<double, 4>& c, double t) { return ((c[0] * t + c[1]) * t + c[2]) * t + c[3]; }
double slope(const std::array<double, 4>& c, double t) { return (3 * c[0] * t + 2 * c[1]) * t + c[2]; }

// Half a unit of the last digit of each printed coefficient, carried to
// S(t) or S'(t): the slack the printed table itself allows.
double valueSlack(const std::array<std::string, 4>& f, double t) {
  return halfUnitOfE(f[0]) * t * t * t + halfUnitOfE(f[1]) * t * t + halfUnitOfE(f[2]) * t + halfUnitOfE(f[3]);
}
double slopeSlack(const std::array<std::string, 4>& f, double t) {
  return 3 * halfUnitOfE(f[0]) * t * t + 2 * halfUnitOfE(f[1]) * t + halfUnitOfE(f[2]);
}
// Float rounding of the stored coefficients: a few units in the last place
// of the largest term.
double roundingSlack(double a, double b, double c, double d) {
  return 8 * std::ldexp(1.0, -24) * (std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d));
}

TEST(ResultsSpline, TableEvaluatesBackToTheProfile) {
  const ProgramRun run = runProgram(answers(typicalPassAnswers()), withoutMessages());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Block b = readBlock(records(run.results), 0, TYPICAL);
  ASSERT_EQ(b.coefficients.size(), 1024u);
  ASSERT_EQ(b.x.size(), 1024u);
  const double h = b.h;
  for (std::size_t k = 0; k < 1024; ++k) {
    const auto& c = b.coefficients[k];
    const auto& f = b.coefficientFields[k];
    // DK is the ordinate at the start of the interval ...
    EXPECT_NEAR(c[3], b.x[k], halfUnitOfE(f[3]) + halfUnitOfE(b.xFields[k])) << "interval " << k + 1;
    // ... and S(H) the one at its end; the last interval closes the period.
    const std::size_t end = (k + 1) % 1024;
    const double tolerance = valueSlack(f, h) + halfUnitOfE(b.xFields[end]) +
                             roundingSlack(c[0] * h * h * h, c[1] * h * h, c[2] * h, c[3]);
    EXPECT_NEAR(value(c, h), b.x[end], tolerance) << "interval " << k + 1;
  }
}

TEST(ResultsSpline, SlopeIsContinuousAcrossTheSeam) {
  const ProgramRun run = runProgram(answers(typicalPassAnswers()), withoutMessages());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Block b = readBlock(records(run.results), 0, TYPICAL);
  ASSERT_EQ(b.coefficients.size(), 1024u);
  const double h = b.h;
  // The slopes of two intervals meet where the row of the tridiagonal system
  // for that node holds; the jump is H/3 times that row's residual, which the
  // float second derivatives (M = 2*BK) leave at a few units in the last
  // place of the largest of them.
  double largestM = 0;
  for (const auto& c : b.coefficients) largestM = std::max(largestM, std::fabs(2 * c[1]));
  auto jumpSlack = [&](std::size_t k, std::size_t next) {
    const auto& here = b.coefficients[k];
    const auto& there = b.coefficients[next];
    return slopeSlack(b.coefficientFields[k], h) + slopeSlack(b.coefficientFields[next], 0) +
           8 * std::ldexp(1.0, -24) * (h * largestM + std::fabs(here[2]) + std::fabs(there[2]));
  };
  // Node 1 and node 1025 are the same point of the periodic profile.
  EXPECT_NEAR(slope(b.coefficients.front(), 0), slope(b.coefficients.back(), h), jumpSlack(1023, 0));
  // The slopes also meet at every inner node, so the spline is smooth all along.
  for (std::size_t k = 0; k + 1 < 1024; ++k) {
    EXPECT_NEAR(slope(b.coefficients[k], h), slope(b.coefficients[k + 1], 0), jumpSlack(k, k + 1)) << "node " << k + 2;
  }
}

}  // namespace
}  // namespace niwelak::e2e
