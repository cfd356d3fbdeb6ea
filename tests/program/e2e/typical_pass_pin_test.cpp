// The typical pass, byte for byte: its console output and its results file
// as SHA-256 digests, and a few of their lines spelt out so that a change
// says where it is.
//
// How the pinned values were confirmed: typical_pass_check.py (beside this
// file, also run by ctest as typical_pass_independent_check) recomputes the
// pass from its definition alone, sharing no code with the program: exact
// rational arithmetic, 200-bit sines, cosines, roots, powers and
// exponentials, one rounding to the nearest Real at every stored value, and
// its own rendering of the fields.  It agrees with the program on DOMEGA
// (0.0613592), all 513 OMEGA and filtered GWM values, the first line, all
// 1024 spline lines and 1024 profile lines, the profile statistics, the
// console statistics table and the H line, and it printed the two digests
// below.  The texts around the numbers are held by the other end-to-end
// tests against the quoted format texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "program/e2e/run_program.h"
#include "program/e2e/typical_pass.h"

namespace niwelak::e2e {
namespace {

constexpr const char* CONSOLE_SHA256 = "92d22697145c927f825810a7148a8da909cc8b54fc2fedf703f27f5cf93a214f";
constexpr std::size_t CONSOLE_BYTES = 6574;
constexpr const char* RESULTS_SHA256 = "cfdbc764c9995f40805a285d0c80c5741b5874fa80a23b8da94a86f4c74a728e";
constexpr std::size_t RESULTS_BYTES = 117702;

// The digest by the system's own sha256sum, which has nothing to do with
// the program.
std::string sha256(const std::string& bytes) {
  char path[] = "/tmp/niwelak-digest-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "mkstemp failed";
  close(fd);
  std::ofstream(path, std::ios::binary) << bytes;
  std::string digest;
  if (FILE* p = popen((std::string("sha256sum ") + path).c_str(), "r"); p != nullptr) {
    char buffer[128] = {};
    if (std::fgets(buffer, sizeof buffer, p) != nullptr) digest = buffer;
    pclose(p);
  }
  std::remove(path);
  return digest.substr(0, digest.find(' '));
}

TEST(TypicalPassPin, Sha256OfTheDigestToolIsTheStandardOne) {
  EXPECT_EQ(sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class TypicalPass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new ProgramRun(runProgram(answers(typicalPassAnswers()), withoutMessages())); }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static const ProgramRun& run() { return *run_; }

 private:
  static ProgramRun* run_;
};

ProgramRun* TypicalPass::run_ = nullptr;

TEST_F(TypicalPass, EndsNormally) {
  EXPECT_EQ(run().exitCode, 0) << run().err;
  EXPECT_EQ(run().err, "");
}

// The numbers the independent computation gave, where a change would show
// first: the step line, the first, second and last spline lines, the profile
// statistics and the first and last profile lines.
TEST_F(TypicalPass, ResultsFileLinesOfTheIndependentComputation) {
  const std::vector<std::string> lines = records(run().results);
  ASSERT_GT(lines.size(), 2060u);
  EXPECT_EQ(lines[0], "        0.00000000000    1024         0.10000000100");
  EXPECT_EQ(lines[1], " -0.268845335000E-01 0.805203337000E-02-0.164744444000E-02 0.156806111000E-01");
  EXPECT_EQ(lines[2], "  0.148267886000E-01-0.133268504000E-04-0.843573769000E-03 0.155695025000E-01");
  EXPECT_EQ(lines[1024], "  0.586999469000E-01-0.637640990000E-02-0.213316083000E-02 0.158989914000E-01");
  const std::string statistics[] = {
      "     \"WARTOSC SREDNIA\"            -0.7275958E-11",
      "    \"ODCHYLENIE STANDARDOWE\"      0.8998582E-02",
      "    \"WARTOSC MINIMALNA\"         -0.2135787E-01",
      "    \"WARTOSC MAKSYMALNA\"           0.2242397E-01",
  };
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != statistics[0]) ++at;
  ASSERT_LT(at + 3, lines.size()) << "no profile mean " << statistics[0];
  for (int k = 1; k < 4; ++k) EXPECT_EQ(lines[at + k], statistics[k]);
  const std::string heading = "\"  ( odcieta XOD [M], obok wysokosc nierownosci X(I) [M] )\"";
  std::size_t first = 0;
  while (first < lines.size() && lines[first] != heading) ++first;
  first += 2;
  ASSERT_LT(first + 1023, lines.size());
  EXPECT_EQ(lines[first], "   0.0000000E+00  0.1568061E-01");
  EXPECT_EQ(lines[first + 1023], "   0.1023000E+03  0.1589899E-01");
  EXPECT_NE(run().results.find("\r\n Krok zmian czestosci kolowej drogi   DOMEGA =      0.0613592 [rad/m]\r\n"),
            std::string::npos);
}

TEST_F(TypicalPass, ConsoleStatisticsOfTheIndependentComputation) {
  for (const char* line : {
           "\r\nKrok zmian czestosci kolowej drogi............. DOMEGA =      0.06136 [rad/m]\r\n",
           "\r\nWys. nierownosci  [m] -0.8004E-10 0.1003E-01 0.1003E-01-0.2637E-01 0.2823E-01\r\n",
           "\r\n1-sza poch.wzgl.x [-]  0.1537E-09 0.8084E-02 0.8084E-02-0.3048E-01 0.2982E-01\r\n",
           "\r\n1-sza poch.wzgl.y [-]  0.1260E-09 0.2906E-02 0.2906E-02-0.7259E-02 0.8289E-02\r\n",
           "\r\n H=  0.1000000E+00 [m]\r\n",
       }) {
    EXPECT_NE(run().out.find(line), std::string::npos) << line;
  }
}

TEST_F(TypicalPass, ConsoleOutputAndResultsFileByteForByte) {
  EXPECT_EQ(run().out.size(), CONSOLE_BYTES);
  EXPECT_EQ(sha256(run().out), CONSOLE_SHA256);
  EXPECT_EQ(run().results.size(), RESULTS_BYTES);
  EXPECT_EQ(sha256(run().results), RESULTS_SHA256);
}

}  // namespace
}  // namespace niwelak::e2e
