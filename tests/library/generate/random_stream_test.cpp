// The counter-based stream's parts: the generator against its published
// known answers, the draws of any run of lines against the draws of single
// lines, the law of the draws, line_math against long-double references,
// and the series amplitudes against the exact cell integrals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "library/generate/counter_gaussian_lines.h"
#include "library/generate/line_math.h"
#include "library/generate/philox.h"
#include "library/generate/spectral_line_model.h"

namespace niwelak::generate {
namespace {

bool sameBits(std::complex<double> a, std::complex<double> b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The known-answer vectors published with the generator: the counter and
// key of zeros, of ones, and of the first hexadecimal digits of pi.
TEST(Philox, GivesThePublishedKnownAnswers) {
  struct Case {
    const char* name;
    PhiloxCounter counter;
    PhiloxKey key;
    int rounds;
    PhiloxCounter expected;
  };
  constexpr std::uint64_t ONES = ~std::uint64_t{0};
  const Case cases[] = {
      {"zeros", {0, 0, 0, 0}, {0, 0}, 10,
       {0x16554d9eca36314cu, 0xdb20fe9d672d0fdcu, 0xd7e772cee186176bu, 0x7e68b68aec7ba23bu}},
      {"ones", {ONES, ONES, ONES, ONES}, {ONES, ONES}, 10,
       {0x87b092c3013fe90bu, 0x438c3c67be8d0224u, 0x9cc7d7c69cd777b6u, 0xa09caebf594f0ba0u}},
      {"digits of pi",
       {0x243f6a8885a308d3u, 0x13198a2e03707344u, 0xa4093822299f31d0u, 0x082efa98ec4e6c89u},
       {0x452821e638d01377u, 0xbe5466cf34e90c6cu}, 10,
       {0xa528f45403e61d95u, 0x38c72dbd566e9788u, 0xa5a1610e72fd18b5u, 0x57bd43b5e52b7fe6u}},
      // Seven rounds, published beside them: the key schedule between rounds.
      {"ones, 7 rounds", {ONES, ONES, ONES, ONES}, {ONES, ONES}, 7,
       {0x071dd84367903154u, 0x48e2bbdc722b37d1u, 0x6afa9890bb89f76cu, 0x9194c8d8ada56ac7u}},
      {"digits of pi, 7 rounds",
       {0x243f6a8885a308d3u, 0x13198a2e03707344u, 0xa4093822299f31d0u, 0x082efa98ec4e6c89u},
       {0x452821e638d01377u, 0xbe5466cf34e90c6cu}, 7,
       {0x513a366704edf755u, 0xf05d9924c07044d3u, 0xbef2cb9cbea74c6cu, 0x8db948de4caa1f8au}},
  };
  for (const Case& c : cases) EXPECT_EQ(philox4x64(c.counter, c.key, c.rounds), c.expected) << c.name;
  static_assert(philox4x64({0, 0, 0, 0}, {0, 0})[0] == 0x16554d9eca36314cu, "usable at compile time");
}

// Any run of lines, starting on either line of a pair, in batches or not,
// is line by line what each line alone draws: the bits of a line do not
// depend on the run it is drawn in, and so neither on the threads.
TEST(CounterGaussianLines, AnyRunOfLinesIsItsLinesDrawnAlone) {
  const CounterGaussianLines lines(20240501, 3, 2);
  struct Run {
    std::size_t first, count;
  };
  for (const Run run : {Run{1, 0}, Run{1, 1}, Run{2, 1}, Run{1, 2}, Run{2, 3}, Run{1, 256}, Run{2, 256},
                        Run{7, 257}, Run{1000, 600}, Run{(std::size_t{1} << 29) - 5, 9}}) {
    std::vector<std::complex<double>> out(run.count + 1, {99.0, 99.0});
    lines.fill(run.first, out.data(), run.count);
    for (std::size_t i = 0; i < run.count; ++i) {
      ASSERT_TRUE(sameBits(out[i], lines.line(run.first + i))) << run.first << "+" << i;
    }
    EXPECT_EQ(out[run.count], std::complex<double>(99.0, 99.0)) << "wrote past the run";
  }
}

// Seeds, realizations and tracks each name their own draws: a different
// value of any one leaves no line as it was.
TEST(CounterGaussianLines, SeedRealizationAndTrackEachChangeTheDraws) {
  const CounterGaussianLines base(5, 1, 0);
  const CounterGaussianLines others[] = {{6, 1, 0}, {5, 2, 0}, {5, 1, 1}, {5 + (std::uint64_t{1} << 32), 1, 0}};
  for (const auto& other : others) {
    for (std::size_t k = 1; k <= 64; ++k) EXPECT_NE(base.line(k), other.line(k)) << k;
  }
}

// Standard circular complex Gaussian: |w|^2 exponential of mean 1 (so
// P(|w|^2 > 1) = 1/e), E w = 0, E w^2 = 0, the phase uniform over the
// quadrants; each within 5 standard deviations of its mean over n draws.
TEST(CounterGaussianLines, DrawsAreStandardCircularGaussian) {
  constexpr std::size_t n = std::size_t{1} << 18;
  std::vector<std::complex<double>> w(n);
  CounterGaussianLines(77, 0, 0).fill(1, w.data(), n);
  double power = 0.0, beyondOne = 0.0;
  std::complex<double> mean = 0.0, square = 0.0;
  double quadrant[4] = {};
  for (const auto& z : w) {
    const double p = std::norm(z);
    power += p;
    beyondOne += p > 1.0 ? 1.0 : 0.0;
    mean += z;
    square += z * z;
    quadrant[(z.real() >= 0.0 ? 0 : 1) + (z.imag() >= 0.0 ? 0 : 2)] += 1.0;
  }
  const double count = static_cast<double>(n), root = std::sqrt(count);
  EXPECT_NEAR(power / count, 1.0, 5.0 / root);                           // var |w|^2 = 1
  EXPECT_NEAR(std::abs(mean / count), 0.0, 5.0 / root);                  // var of each part 1/2
  EXPECT_NEAR(std::abs(square / count), 0.0, 5.0 * std::sqrt(2.0) / root);  // E|w|^4 = 2
  const double e = std::exp(-1.0);
  EXPECT_NEAR(beyondOne / count, e, 5.0 * std::sqrt(e * (1.0 - e) / count));
  for (const double q : quadrant) EXPECT_NEAR(q / count, 0.25, 5.0 * std::sqrt(0.25 * 0.75 / count));
}

// line_math against long double, within the units in the last place
// stated; at the ends of its ranges and on random arguments.
TEST(LineMath, LogarithmExponentialAndTurnsAreWithinAFewUnitsInTheLastPlace) {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto ulps = [](double got, long double exact) {
    const double e = static_cast<double>(exact);
    return std::fabs(static_cast<long double>(got) - exact) / static_cast<long double>(std::nextafter(std::fabs(e), INFINITY) - std::fabs(e));
  };
  std::vector<double> logArguments = {0x1p-53, 1.0 - 0x1p-53, 1.0, 1.0 - 0x1p-30, std::sqrt(2.0), std::sqrt(0.5),
                                      32.0, 1e9, static_cast<double>(std::uint64_t{1} << 30) - 1.0};
  for (int i = 0; i < 20000; ++i) logArguments.push_back(unit(random) + 0x1p-53);
  for (int i = 0; i < 2000; ++i) logArguments.push_back(std::floor(unit(random) * 1e9) + 32.0);
  for (const double x : logArguments) {
    if (x == 1.0) {
      EXPECT_EQ(line_math::log(x), 0.0);
      continue;
    }
    EXPECT_LE(ulps(line_math::log(x), std::log(static_cast<long double>(x))), 2.0) << x;
  }
  std::vector<double> expArguments = {-700.0, -100.0, -1e-300, 0.0, 1e-10, 0.5 * std::numbers::ln2, 100.0, 700.0};
  for (int i = 0; i < 20000; ++i) expArguments.push_back(-700.0 + 1400.0 * unit(random));
  for (const double y : expArguments) {
    EXPECT_LE(ulps(line_math::exp(y), std::exp(static_cast<long double>(y))), 2.0) << y;
  }
  std::vector<double> turns = {0.0, 0x1p-53, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0 - 0x1p-53};
  for (int i = 0; i < 20000; ++i) turns.push_back(std::ldexp(std::floor(std::ldexp(unit(random), 53)), -53));
  const long double twoPi = 2.0L * std::numbers::pi_v<long double>;
  for (const double v : turns) {
    const line_math::CosSin w = line_math::turn(v);
    // Absolute: near a zero of either, the relative error is no measure.
    EXPECT_NEAR(w.cos, static_cast<double>(std::cos(twoPi * v)), 2.5e-16) << v;
    EXPECT_NEAR(w.sin, static_cast<double>(std::sin(twoPi * v)), 2.5e-16) << v;
  }
  // The quarter turns are exact.
  EXPECT_EQ(line_math::turn(0.25).cos, 0.0);
  EXPECT_EQ(line_math::turn(0.25).sin, 1.0);
  EXPECT_EQ(line_math::turn(0.5).cos, -1.0);
  EXPECT_EQ(line_math::turn(0.75).sin, -1.0);
}

// The series amplitudes are the exact cells' within 1e-13, over slopes
// from flat to the steepest allowed and lines from the first series line
// up; side by side in a run they are the bits of each alone.
TEST(SeriesAmplitudes, AreTheExactCellsWithinTheirStatedAccuracy) {
  for (const double we : {0.0, 0.5, 1.0, 2.0, 3.7, 10.0}) {
    RoadSpectrumModel spectrum;
    spectrum.we = we;
    spectrum.gwm0 = 1e-6;
    spectrum.omegaLow = 1e-6;
    spectrum.omegaHigh = 1e6;
    const std::size_t lines = std::size_t{1} << 29;
    const SpectralLineModel model(spectrum, 2.0 * std::numbers::pi / (static_cast<double>(2 * lines) * 0.01), lines);
    std::vector<std::size_t> ks;
    for (std::size_t k = SpectralLineModel::SERIES_FIRST_LINE; k < lines; k = k * 3 / 2 + 1) ks.push_back(k);
    for (const std::size_t k : ks) {
      ASSERT_TRUE(model.seriesCell(k)) << k;
      const double exact = std::sqrt(model.variance(k) / 2.0);
      EXPECT_NEAR(model.seriesAmplitude(k) / exact, 1.0, 1e-13) << "WE " << we << ", line " << k;
    }
    EXPECT_FALSE(model.seriesCell(SpectralLineModel::SERIES_FIRST_LINE - 1));
    EXPECT_FALSE(model.seriesCell(lines));  // the Nyquist line's half cell
    for (const std::size_t first : {std::size_t{32}, std::size_t{1000}, lines - 300}) {
      std::vector<double> run(256);
      model.seriesAmplitudes(first, run.size(), run.data());
      for (std::size_t i = 0; i < run.size(); ++i) {
        const double alone = model.seriesAmplitude(first + i);
        ASSERT_EQ(std::memcmp(&run[i], &alone, sizeof alone), 0) << "WE " << we << ", line " << first + i;
      }
    }
  }
}

// Cells the series does not stand for keep their exact integrals: those
// the band cuts, and those of the tyre filter or of two slopes.
TEST(SeriesAmplitudes, AreNotUsedWhereTheCellIsNotOnePowerLaw) {
  RoadSpectrumModel spectrum;
  spectrum.gwm0 = 1e-6;
  spectrum.omegaLow = 0.5;
  spectrum.omegaHigh = 5.0;
  const double step = 0.01;  // DOMEGA, lines at k * 0.01 rad/m
  const SpectralLineModel plain(spectrum, step, 4096);
  EXPECT_FALSE(plain.seriesCell(50));   // across the band's lower edge
  EXPECT_TRUE(plain.seriesCell(51));
  EXPECT_TRUE(plain.seriesCell(499));
  EXPECT_FALSE(plain.seriesCell(500));  // across its upper edge
  RoadSpectrumModel filtered = spectrum;
  filtered.tyreHalfLength = 0.1;
  EXPECT_FALSE(SpectralLineModel(filtered, step, 4096).seriesCell(100));
  RoadSpectrumModel twoSlopes = spectrum;
  twoSlopes.breakOmega = 1.0;
  EXPECT_FALSE(SpectralLineModel(twoSlopes, step, 4096).seriesCell(300));
}

}  // namespace
}  // namespace niwelak::generate
