#include "program/synthesis/realxy1.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "program/textio/checked_math.h"

namespace niwelak {
namespace {

constexpr float PI = 3.1415927f;
constexpr long double kTruePi = std::numbers::pi_v<long double>;

// The driver's grid: DOMEGA = PI/((ND-1)*DEX) in extended, stored as a Real.
float driverDomega(Integer ND, float DEX) {
  return static_cast<float>(PI / ((ND - 1) * static_cast<long double>(DEX)));
}

struct Synthesis {
  Integer NX = 1024;
  Integer ND = 513;
  float DOMEGA = driverDomega(513, 0.1f);
  float YDIST = 0.7f;
  float WKO = 0.2f;
  float OMEGA0 = 1.0f;
  std::vector<float> GWM = std::vector<float>(513, 0.0f);

  std::vector<float> TRACE1, TRACE2;
  std::vector<Complex> CWORK;
  float H = -1.0f;

  Synthesis& run() {
    TRACE1.assign(NX, std::numeric_limits<float>::quiet_NaN());
    TRACE2.assign(NX, std::numeric_limits<float>::quiet_NaN());
    CWORK.assign(NX, Complex{std::numeric_limits<float>::quiet_NaN(), 0.0f});
    REALXY1(TRACE1.data(), TRACE2.data(), CWORK.data(), NX, H, GWM.data(), ND, DOMEGA, YDIST, WKO, OMEGA0);
    return *this;
  }
};

// A road-like density: falling with the square of the frequency.
std::vector<float> roadSpectrum(Integer ND, float DOMEGA) {
  std::vector<float> GWM(ND);
  for (Integer K = 1; K <= ND; ++K) {
    const float om = static_cast<float>((K - 1) * static_cast<long double>(DOMEGA));
    GWM[K - 1] = static_cast<float>(1.0e-5L / (0.01L + static_cast<long double>(om) * om));
  }
  return GWM;
}

long double meanSquare(const std::vector<float>& z) {
  long double sum = 0.0L;
  for (float v : z) sum += static_cast<long double>(v) * v;
  return sum / z.size();
}

void expectSameTrace(const std::vector<float>& a, const std::vector<float>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t n = 0; n < a.size(); ++n) {
    SCOPED_TRACE(n + 1);
    ASSERT_EQ(a[n], b[n]);
  }
}

// sqrt of the stored argument, rounded where the amplitude is stored.
float amplitude(long double radicand) {
  return static_cast<float>(std::sqrt(static_cast<long double>(static_cast<float>(radicand))));
}

TEST(Realxy1, StepAndScaleOfTheDriversGridAreExact) {
  // A lone Nyquist line passes the transform exactly, so the first height is
  // sqrt(GWM(ND)*SCALE) with SCALE = DOMEGA/2, bit for bit.
  Synthesis s;
  const float halfDomega = s.DOMEGA / 2.0f;
  for (int i = 1; i <= 40; ++i) {
    SCOPED_TRACE(i);
    s.GWM[s.ND - 1] = 1.0e-6f * static_cast<float>(i * i + 3 * i);
    s.run();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s.H), std::bit_cast<std::uint32_t>(0.1f));
    ASSERT_EQ(s.TRACE1[0], amplitude(s.GWM[s.ND - 1] * static_cast<long double>(halfDomega)));
  }
}

TEST(Realxy1, ScaleIsHalfTheFrequencyStepOnAnyGrid) {
  // SCALE takes the step before it is rounded; from the rounded H it would
  // miss DOMEGA/2 by an ulp on about half of the grids.
  Synthesis s;
  s.NX = 128;
  s.ND = 65;
  s.GWM.assign(s.ND, 0.0f);
  s.GWM[s.ND - 1] = 7.0e-4f;
  for (int i = 1; i <= 80; ++i) {
    s.DOMEGA = 0.0137f * static_cast<float>(i) + 0.003f;
    SCOPED_TRACE(s.DOMEGA);
    s.run();
    EXPECT_EQ(s.H, static_cast<float>(PI / (64.0L * s.DOMEGA)));
    ASSERT_EQ(s.TRACE1[0], amplitude(s.GWM[s.ND - 1] * static_cast<long double>(s.DOMEGA / 2.0f)));
  }
}

TEST(Realxy1, NyquistLineAlternatesInSign) {
  Synthesis s;
  s.GWM[s.ND - 1] = 4.0e-4f;
  s.run();
  const float AMP = amplitude(s.GWM[s.ND - 1] * static_cast<long double>(s.DOMEGA / 2.0f));
  for (Integer n = 1; n <= s.NX; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(s.TRACE1[n - 1], (n % 2 == 1) ? AMP : -AMP);
  }
}

TEST(Realxy1, ShortestSynthesisGivesPlusAndMinusTheAmplitude) {
  Synthesis s;
  s.NX = 2;
  s.ND = 2;
  s.DOMEGA = 1.0f;
  s.GWM = {5.0f, 18.0f};  // SCALE = 0.5, so AMP = 3
  s.run();
  EXPECT_EQ(s.H, PI);
  EXPECT_EQ(s.TRACE1[0], 3.0f);
  EXPECT_EQ(s.TRACE1[1], -3.0f);
}

TEST(Realxy1, MeanSquareOfTheFirstTraceIsTheSpectrumArea) {
  for (float DEX : {0.1f, 0.05f, 0.2f}) {
    SCOPED_TRACE(DEX);
    Synthesis s;
    s.DOMEGA = driverDomega(s.ND, DEX);
    s.GWM = roadSpectrum(s.ND, s.DOMEGA);
    s.run();
    long double area = s.GWM[s.ND - 1] * static_cast<long double>(s.DOMEGA) / 2.0L;
    for (Integer K = 2; K <= s.ND - 1; ++K) area += s.GWM[K - 1] * static_cast<long double>(s.DOMEGA);
    EXPECT_NEAR(static_cast<double>(meanSquare(s.TRACE1) / area), 1.0, 1e-4);
  }
}

struct SingleLine {
  Integer K0;
  float PHI;  // the generator's draw K0 - 1
};

TEST(Realxy1, SingleLineGivesOneCosineWithItsPhase) {
  const SingleLine cases[] = {
      {2, 1.90041053f}, {3, 1.17196131f}, {4, -0.717903018f}, {5, -0.349747628f}, {6, 0.312932104f},
  };
  for (const SingleLine& c : cases) {
    SCOPED_TRACE(c.K0);
    Synthesis s;
    s.GWM[c.K0 - 1] = 2.5e-4f;
    s.run();
    const long double A = 2.0L * amplitude(s.GWM[c.K0 - 1] * static_cast<long double>(s.DOMEGA / 2.0f));
    for (Integer n = 1; n <= s.NX; ++n) {
      const long double arg = 2.0L * kTruePi * (c.K0 - 1) * (n - 1) / s.NX + c.PHI;
      ASSERT_NEAR(s.TRACE1[n - 1], static_cast<double>(A * std::cos(arg)), static_cast<double>(2e-5L * A));
    }
  }
}

TEST(Realxy1, SecondTraceEqualsTheFirstWithoutDecorrelation) {
  struct Case {
    float WKO, YDIST;
  };
  for (const Case c : {Case{0.0f, 0.7f}, Case{0.2f, 0.0f}}) {
    SCOPED_TRACE(c.WKO);
    Synthesis s;
    s.GWM = roadSpectrum(s.ND, s.DOMEGA);
    s.WKO = c.WKO;
    s.YDIST = c.YDIST;
    s.run();
    expectSameTrace(s.TRACE2, s.TRACE1);
  }
}

TEST(Realxy1, ThirdPassTakesANewPhaseOnlyForTheFirstLine) {
  // gamma at the first grid frequency; the coherent part keeps phase
  // 1.90041053 there, the remainder draws -0.570640862.  From K = 3 on the
  // remainder repeats the phase of the first trace, so the two parts add in
  // phase.
  for (Integer K0 : {2, 3, 300}) {
    SCOPED_TRACE(K0);
    Synthesis s;
    s.WKO = 1.5f;
    s.GWM[K0 - 1] = 1.0e-4f;
    s.run();
    const long double om = (K0 - 1) * static_cast<long double>(s.DOMEGA);
    const long double gamma = std::exp(-(s.WKO * static_cast<long double>(s.YDIST)) * om);
    const long double rest = std::sqrt(1.0L - gamma * gamma);
    const long double A = 2.0L * std::sqrt(s.GWM[K0 - 1] * static_cast<long double>(s.DOMEGA) / 2.0L);
    for (Integer n = 1; n <= s.NX; ++n) {
      const long double wave = 2.0L * kTruePi * (K0 - 1) * (n - 1) / s.NX;
      const long double want = (K0 == 2)
                                   ? A * (gamma * std::cos(wave + 1.90041053L) + rest * std::cos(wave - 0.570640862L))
                                   : (gamma + rest) * s.TRACE1[n - 1];
      ASSERT_NEAR(s.TRACE2[n - 1], static_cast<double>(want), static_cast<double>(2e-5L * A));
    }
  }
}

TEST(Realxy1, CoherenceFollowsEveryRoundingPoint) {
  // A lone Nyquist line passes each transform exactly, so every rounding
  // point of the coherence can be followed: CWORK(1) keeps the remainder
  // AMP3 of the last pass, TRACE2(1) is AMP2 + AMP3.  Near-full coherence
  // makes 1 - GAMMA**2 small, so AMP3 shows the last bits of the exponent.
  Synthesis s;
  s.GWM[s.ND - 1] = 3.0e-4f;
  const float SCALE = s.DOMEGA / 2.0f;
  const long double radicand = s.GWM[s.ND - 1] * static_cast<long double>(SCALE);
  for (int i = 1; i <= 60; ++i) {
    s.WKO = 2.0e-5f * static_cast<float>(i * i);
    SCOPED_TRACE(s.WKO);
    s.run();
    const float COHEXP = static_cast<float>(-(s.WKO * static_cast<long double>(s.YDIST)) / s.OMEGA0);
    float OM = 0.0f;  // a running sum, rounded at every step
    long double om = 0.0L;
    for (Integer K = 2; K <= s.ND; ++K) {
      om = static_cast<long double>(OM) + s.DOMEGA;
      OM = static_cast<float>(om);
    }
    const long double e = std::exp(static_cast<long double>(static_cast<float>(om * COHEXP)));
    const float GAMMA = static_cast<float>(e);
    const float AMP2 = static_cast<float>(std::sqrt(static_cast<long double>(static_cast<float>(radicand))) * GAMMA);
    const float AMP3 = amplitude(radicand * (1.0L - e * e));
    ASSERT_EQ(s.CWORK[0].re, AMP3);
    ASSERT_EQ(s.TRACE2[0], AMP2 + AMP3);
    ASSERT_EQ(s.TRACE2[1], -AMP2 - AMP3);
  }
}

TEST(Realxy1, ReferenceFrequencyDividesTheExponent) {
  Synthesis a, b;
  a.GWM = b.GWM = roadSpectrum(a.ND, a.DOMEGA);
  b.WKO = 2.0f * a.WKO;
  b.OMEGA0 = 2.0f;
  a.run();
  b.run();
  expectSameTrace(a.TRACE2, b.TRACE2);
}

TEST(Realxy1, FirstSpectralValueIsNeverRead) {
  Synthesis a, b;
  a.GWM = b.GWM = roadSpectrum(a.ND, a.DOMEGA);
  a.GWM[0] = 0.0f;
  b.GWM[0] = std::numeric_limits<float>::quiet_NaN();
  a.run();
  b.run();
  expectSameTrace(a.TRACE1, b.TRACE1);
  expectSameTrace(a.TRACE2, b.TRACE2);
}

TEST(Realxy1, EqualArgumentsGiveEqualResults) {
  Synthesis s;
  s.GWM = roadSpectrum(s.ND, s.DOMEGA);
  s.run();
  const auto trace1 = s.TRACE1, trace2 = s.TRACE2;
  const float H = s.H;
  Synthesis other;
  other.GWM = roadSpectrum(other.ND, other.DOMEGA);
  other.YDIST = 1.4f;
  other.run();
  s.run();
  EXPECT_EQ(s.H, H);
  expectSameTrace(s.TRACE1, trace1);
  expectSameTrace(s.TRACE2, trace2);
  expectSameTrace(other.TRACE1, trace1);
}

// Collects what is written to standard error while it lives.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()), saved_(dup(2)) {
    std::fflush(stderr);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::string out;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) out.push_back(static_cast<char>(c));
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_;
};

TEST(Realxy1, VanishingCoherenceWarnsAndGivesTheFullRemainder) {
  // A coherence exponent of -700 per rad/m drives OM*COHEXP below -88.72 from
  // the fourth line on: exp warns and yields 0, the coherent part vanishes
  // there and the remainder has the full amplitude with the phases of the
  // first trace.
  setenv("NIWELAK_MSG", "/nonexistent/niwelak.msg", 1);
  Synthesis s;
  s.WKO = 1000.0f;
  s.GWM[99] = 1.0e-4f;
  std::string report;
  {
    StderrCapture capture;
    const UnitCall call{"REALXY1 "};
    s.run();
    report = capture.text();
  }
  for (Integer n = 1; n <= s.NX; ++n) {
    ASSERT_TRUE(std::isfinite(s.TRACE2[n - 1]));
    ASSERT_EQ(s.TRACE2[n - 1], s.TRACE1[n - 1]);
  }
  EXPECT_NE(report.find("F@EX3   "), std::string::npos) << report.substr(0, 400);
  EXPECT_NE(report.find("Called at REALXY1  + 0x"), std::string::npos);
  EXPECT_NE(report.find("Called at NIWELAKA + 0x"), std::string::npos);
}

}  // namespace
}  // namespace niwelak
