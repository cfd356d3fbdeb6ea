// The library called from many threads at once: every call gives the
// figures it gives alone.  Each plans transforms of its own sizes, so
// FFTW's planner, one per process, is used from all the threads together.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "niwelak/generate.h"
#include "niwelak/iso8608.h"
#include "niwelak/psd.h"

namespace niwelak {
namespace {

std::vector<double> welchG(std::span<const double> z) {
  PsdOptions o;
  o.method = PsdMethod::Welch;
  std::vector<double> G;
  for (const PsdRow& r : psdEstimate(z, 0.1, o).rows) G.push_back(r.G);
  return G;
}

TEST(Threads, CallsAtOnceGiveWhatTheyGiveAlone) {
  GenerateOptions o;
  o.roadClass = iso8608Class("C");
  o.points = 4096;
  o.tracks = 1;
  o.seed = 1;
  const Road road = generate(o);
  const auto z = road.track(0, 0);
  std::vector<std::size_t> lengths;
  for (std::size_t k : {1, 3, 7, 15})
    for (std::size_t j = 0; j < 6; ++j) lengths.push_back(256 * k + 2 * j);
  std::map<std::size_t, std::vector<double>> welch;
  std::map<std::size_t, double> levels;
  for (std::size_t n : lengths) {
    welch[n] = welchG(z.first(n));
    levels[n] = iso8608Level(z.first(n), 0.1).GdN0;
  }

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      for (int repeat = 0; repeat < 5; ++repeat) {
        for (std::size_t k = i % 4; k < lengths.size(); k += 4) {
          const std::size_t n = lengths[k];
          if (welchG(z.first(n)) != welch.at(n)) ++mismatches;
          if (iso8608Level(z.first(n), 0.1).GdN0 != levels.at(n)) ++mismatches;
        }
        GenerateOptions mine = o;
        mine.points = 1000 + 10 * i;
        mine.seed = i;
        generate(mine);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace niwelak
