#include "library/generate/realization_batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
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

// A sink that cuts each realization into pieces named by the realization,
// the piece and the first height of its first track, and keeps what it is
// given to write; it fails at the piece `failAt` of the whole output.
class PieceRecordingSink : public RealizationSink {
 public:
  PieceRecordingSink(std::size_t piecesEach, std::size_t failAt) : piecesEach_(piecesEach), failAt_(failAt) {}
  std::string accept(std::uint64_t, const Realization&) override { return "taken whole"; }
  std::optional<PieceList> pieces(std::uint64_t index, const Realization& realization) override {
    const double first = realization.track(0)[0];
    return PieceList{piecesEach_, [index, first](std::size_t piece, TextPiece& out) {
                       char height[32];
                       std::snprintf(height, sizeof height, "%a", first);
                       out.append(std::to_string(index) + "." + std::to_string(piece) + " " + height + "\n");
                     }};
  }
  std::string write(const TextPiece& piece) override {
    if (written_++ == failAt_) return "disk full";
    text.append(piece.text());
    return {};
  }
  std::string text;

 private:
  const std::size_t piecesEach_;
  const std::size_t failAt_;
  std::size_t written_ = 0;
};

// Pieces are formatted on any worker but written in the order of the
// realizations and of their pieces, each with its own realization's
// heights, and a realization counts as done once its last piece is
// written; more pieces to a realization than there are slots (two per
// thread), and fewer.  An error of the writing stops the batch where it
// happened.
TEST(RealizationBatch, WritesThePiecesOfEachRealizationInOrder) {
  for (const unsigned jobs : {1u, 3u, 8u, 15u}) {
    for (const std::size_t each : {std::size_t{1}, std::size_t{5}, std::size_t{40}}) {
      const GenerationPlan plan = testing::planOrDie(batch(30, jobs));
      const RoadSynthesizer synthesizer(plan);
      Realization single = synthesizer.makeRealization();
      std::string expected;
      for (std::uint64_t r = 0; r < 30; ++r) {
        synthesizer.synthesize(r, single);
        char height[32];
        std::snprintf(height, sizeof height, "%a", single.track(0)[0]);
        for (std::size_t p = 0; p < each; ++p) expected += std::to_string(r) + "." + std::to_string(p) + " " + height + "\n";
      }
      PieceRecordingSink sink(each, std::numeric_limits<std::size_t>::max());
      std::vector<std::uint64_t> progress;
      ASSERT_EQ(runBatch(plan, sink, [&](std::uint64_t done, std::uint64_t) { progress.push_back(done); }), "");
      EXPECT_EQ(sink.text, expected) << jobs << " jobs, " << each << " pieces each";
      ASSERT_EQ(progress.size(), 30u);
      for (std::uint64_t r = 0; r < 30; ++r) EXPECT_EQ(progress[r], r + 1);

      const std::size_t failAt = 7 * each + each / 2;  // within realization 7
      PieceRecordingSink failing(each, failAt);
      progress.clear();
      EXPECT_EQ(runBatch(plan, failing, [&](std::uint64_t done, std::uint64_t) { progress.push_back(done); }),
                "disk full");
      std::size_t lines = 0;
      for (const char c : failing.text) lines += c == '\n' ? 1 : 0;
      EXPECT_EQ(lines, failAt) << jobs << " jobs, " << each << " pieces each";
      EXPECT_EQ(failing.text, expected.substr(0, failing.text.size()));
      EXPECT_EQ(progress.size(), 7u);
    }
  }
}

}  // namespace
}  // namespace niwelak::generate
