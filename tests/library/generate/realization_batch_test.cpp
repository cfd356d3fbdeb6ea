#include "library/generate/realization_batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "tests/library/generate/collected_roads.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_synthesizer.h"

namespace niwelak::generate {
namespace {

GenerateOptions batch(std::uint64_t realizations, unsigned jobs) {
  GenerateOptions o;
  o.roadClass = *catalogueClass(12);
  o.points = 512;
  o.realizations = realizations;
  o.jobs = jobs;
  o.seed = 99;
  return o;
}

// Whatever thread makes them, realizations reach the sink in order, each
// the one its number names, and progress counts them one by one.
TEST(RealizationBatch, DeliversEveryRealizationInOrderWithProgress) {
  const GenerationPlan plan = testing::planOrDie(batch(40, 8));
  ASSERT_EQ(plan.jobs, 8u);
  testing::CollectedRoads roads;
  testing::CollectingSink sink(roads);
  std::vector<std::uint64_t> progress;
  ASSERT_EQ(runBatch(plan, sink, [&](std::uint64_t done, std::uint64_t total) {
              EXPECT_EQ(total, 40u);
              progress.push_back(done);
            }),
            "");
  ASSERT_EQ(roads.order.size(), 40u);
  const RoadSynthesizer synthesizer(plan);
  Realization single = synthesizer.makeRealization();
  for (std::uint64_t r = 0; r < 40; ++r) {
    EXPECT_EQ(roads.order[r], r);
    EXPECT_EQ(progress[r], r + 1);
    synthesizer.synthesize(r, single);
    EXPECT_EQ(std::memcmp(single.track(1).data(), roads.tracks[r][1].data(), 512 * sizeof(double)), 0)
        << "realization " << r;
  }
}

class FailingSink : public RealizationSink {
 public:
  std::string accept(std::uint64_t index, const Realization&) override {
    seen.push_back(index);
    return index == 5 ? "disk full" : "";
  }
  std::vector<std::uint64_t> seen;
};

TEST(RealizationBatch, ASinkErrorStopsTheBatch) {
  for (const unsigned jobs : {1u, 6u}) {
    FailingSink sink;
    EXPECT_EQ(runBatch(testing::planOrDie(batch(200, jobs)), sink), "disk full") << jobs;
    EXPECT_EQ(sink.seen, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5})) << jobs;
  }
}

}  // namespace
}  // namespace niwelak::generate
