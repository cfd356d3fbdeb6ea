// The lines of generated roads against the cells of the spectrum they stand
// for: the variance over many seeds is the integral of the PSD over the
// band at every length, and the tyre filter turns a road into the moving
// average of the unfiltered road of the same seed.  The figures the roads
// are held against are computed here from the power law's antiderivative
// and by Simpson's rule, apart from the generator's own arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "tests/library/generate/collected_roads.h"
#include "tests/library/generate/spectral_estimates.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_synthesizer.h"
#include "library/generate/spectral_line_model.h"

namespace niwelak::generate {
namespace {

using testing::cellOf;
using testing::powerLawIntegral;

constexpr double twoPi = 2.0 * std::numbers::pi;

struct VarianceCase {
  const char* name;
  RoadClass roadClass;
  std::uint64_t points;
  double waveLow, waveHigh;
  std::uint64_t realizations;
};

// The mean square of one track is sum_k 2 |c_k|^2: each line's share is
// its cell's variance V_k times an exponential variate (the Nyquist line:
// times a chi-square of one degree of freedom), so over R realizations it
// estimates sum_k V_k, the integral of the PSD over the band up to the
// Nyquist frequency, with standard deviation
// sqrt((sum_k V_k^2 + V_Nyquist^2) / R).  The longest roads here would pass
// with the lines carrying G dOMEGA too; the short ones fell 34 % (1024
// points) and 10 % (4096 points) short of the integral that way.
TEST(TrackVariance, IsTheBandIntegralAtEveryLength) {
  const VarianceCase cases[] = {
      {"class 33, 1024 points", *catalogueClass(33), 1024, 0.1, 100.0, 1024},
      {"class 33, 4096 points", *catalogueClass(33), 4096, 0.1, 100.0, 512},
      {"class 4 (WE 1.72), 4096 points", *catalogueClass(4), 4096, 0.1, 100.0, 512},
      {"class 33, 16384 points", *catalogueClass(33), 16384, 0.1, 100.0, 128},
      {"class 33, 65536 points", *catalogueClass(33), 65536, 0.1, 100.0, 64},
      // A band whose longest wave is ten times the road: the first line
      // carries the waves the road cannot hold.
      {"WU 1000 m on 102.4 m", *catalogueClass(33), 1024, 0.1, 1000.0, 1024},
      {"WE 1 (logarithmic), 2048 points", explicitClass(1.0, 1e-6), 2048, 0.25, 150.0, 512},
  };
  for (const VarianceCase& c : cases) {
    GenerateOptions o;
    o.roadClass = c.roadClass;
    o.points = c.points;
    o.tracks = 1;
    o.waveLow = c.waveLow;
    o.waveHigh = c.waveHigh;
    o.realizations = c.realizations;
    o.jobs = 4;
    o.seed = 0xba5e + c.points;
    const GenerationPlan plan = testing::planOrDie(o);
    const double step = o.step, N = static_cast<double>(plan.synthesizedPoints);
    const double dOmega = twoPi / (N * step), nyquist = std::numbers::pi / step;
    const double integral =
        powerLawIntegral(twoPi / c.waveHigh, nyquist, c.roadClass.we, c.roadClass.gwm0, c.waveLow, c.waveHigh);
    const std::size_t lines = plan.synthesizedPoints / 2;
    double squares = 0.0, total = 0.0;
    for (std::size_t k = 1; k <= lines; ++k) {
      const auto [lo, hi] = cellOf(k, lines, dOmega);
      const double v = powerLawIntegral(lo, hi, c.roadClass.we, c.roadClass.gwm0, c.waveLow, c.waveHigh);
      squares += v * v * (k == lines ? 2.0 : 1.0);
      total += v;
    }
    ASSERT_NEAR(total / integral, 1.0, 1e-12) << c.name << ": the cells must tile the band";
    const double sigma = std::sqrt(squares / static_cast<double>(c.realizations));

    const auto roads = testing::generateAll(o);
    double meanSquare = 0.0;
    for (const auto& realization : roads.tracks) {
      for (const double z : realization[0]) meanSquare += z * z;
    }
    meanSquare /= N * static_cast<double>(c.realizations);
    EXPECT_NEAR(meanSquare, integral, 5.0 * sigma)
        << c.name << ": RMS " << std::sqrt(meanSquare) << " m against " << std::sqrt(integral) << " m";
  }
}

// Line by line, the road of the same seed with the tyre filter is the one
// without it times sign(sin x / x) sqrt(V_filtered / V_unfiltered) of the
// line's cell, and that factor is the moving average's sin x / x at the
// line up to its variation across the cell, at most
// max |d/dx (sin x / x)| SLA dOMEGA = 0.436 SLA dOMEGA.  With SLA = 1 m the
// factor is negative from pi to 2 pi rad/m and in every second lobe beyond,
// which |sin x / x| would turn positive.
TEST(TyreFilter, FilteredRoadIsTheMovingAverageOfTheUnfilteredOne) {
  GenerateOptions o;
  o.roadClass = *iso8608Class('C');
  o.points = 2048;
  o.tracks = 2;
  o.seed = 8608;
  GenerateOptions filtered = o;
  const double sla = 1.0;
  filtered.tyreHalfLength = sla;
  const auto plain = testing::generateAll(o), smooth = testing::generateAll(filtered);
  const GenerationPlan plan = testing::planOrDie(o);
  const std::size_t N = plan.synthesizedPoints, lines = N / 2;
  const double dOmega = plan.omegaStep;
  const testing::DirectDft dft(N);
  const auto& rc = o.roadClass;

  for (int t = 0; t < o.tracks; ++t) {
    const std::vector<double>& zu = plain.tracks[0][static_cast<std::size_t>(t)];
    const std::vector<double>& zf = smooth.tracks[0][static_cast<std::size_t>(t)];
    double movingAverageError = 0.0, unfilteredPower = 0.0;
    int negative = 0;
    for (std::size_t k = 1; k <= lines; ++k) {
      const auto [lo, hi] = cellOf(k, lines, dOmega);
      const double vu = powerLawIntegral(lo, hi, rc.we, rc.gwm0, o.waveLow, o.waveHigh);
      if (vu == 0.0) continue;
      const double vf = testing::filteredIntegral(lo, hi, rc.we, rc.gwm0, o.waveLow, o.waveHigh, sla);
      const double x = static_cast<double>(k) * dOmega * sla;
      const double sinc = std::sin(x) / x;
      const double factor = (sinc < 0 ? -1.0 : 1.0) * std::sqrt(vf / vu);
      const std::complex<double> Xu = dft.at(zu, k), Xf = dft.at(zf, k);
      EXPECT_LT(std::abs(Xf - factor * Xu), 1e-6 * std::abs(Xu) + 1e-12 * std::abs(Xu) * N)
          << "track " << t << " line " << k;
      EXPECT_LE(std::fabs(factor - sinc), 0.436 * sla * dOmega) << "line " << k;
      negative += sinc < 0 && std::fabs(sinc) > 0.436 * sla * dOmega;
      const double weight = k == lines ? 1.0 : 2.0;  // the line and its conjugate
      movingAverageError += weight * std::norm(Xf - sinc * Xu);
      unfilteredPower += weight * std::norm(Xu);
    }
    EXPECT_GT(negative, 100);
    // In the heights: rms(filtered - moving average) / rms(unfiltered).
    EXPECT_LT(std::sqrt(movingAverageError / unfilteredPower), 0.436 * sla * dOmega) << "track " << t;
  }
}

// The generator's own cells sum to the band's integral for roads of any
// length, filtered or not, the Nyquist line with its half cell.
TEST(SpectralLineModel, CellsSumToTheBandIntegral) {
  const struct {
    const char* name;
    double we, sla;
    std::size_t lines;
    double step, waveLow, waveHigh;
  } cases[] = {
      {"WE 2, default band", 2.0, 0.0, 512, 0.1, 0.1, 100.0},
      {"WE 2.18, band beyond Nyquist and road", 2.18, 0.0, 64, 0.1, 0.05, 500.0},
      {"WE 1", 1.0, 0.0, 4096, 0.05, 0.2, 50.0},
      {"WE 2, filtered", 2.0, 0.3, 2048, 0.1, 0.1, 100.0},
      {"WE 1.72, filtered, one line", 1.72, 0.1, 1, 0.1, 0.1, 100.0},
  };
  for (const auto& c : cases) {
    const double dOmega = twoPi / (2.0 * static_cast<double>(c.lines) * c.step);
    const RoadSpectrumModel spectrum{c.we, 3e-6, twoPi / c.waveHigh, twoPi / c.waveLow, c.sla};
    const SpectralLineModel model(spectrum, dOmega, c.lines);
    double sum = 0.0;
    for (std::size_t k = 1; k <= c.lines; ++k) sum += model.variance(k);
    const double top = std::min(twoPi / c.waveLow, std::numbers::pi / c.step);
    const double expected =
        c.sla == 0.0 ? powerLawIntegral(twoPi / c.waveHigh, top, c.we, 3e-6, c.waveLow, c.waveHigh)
                     : testing::filteredIntegral(twoPi / c.waveHigh, top, c.we, 3e-6, c.waveLow, c.waveHigh, c.sla,
                                                 1 << 20);
    EXPECT_NEAR(sum / expected, 1.0, 1e-10) << c.name;
    EXPECT_EQ(model.lumpsLongerWaves(), c.waveHigh > 2.0 * static_cast<double>(c.lines) * c.step) << c.name;
  }
}

}  // namespace
}  // namespace niwelak::generate
