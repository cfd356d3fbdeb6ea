// A stop asked for while generate runs takes effect within the work, not
// only between realizations: while the amplitudes of a long road's lines
// are computed, and within one long realization.  What is counted is
// where it stopped: no realization was complete, and the request was
// asked only once (the first answer, true, stopped the run).
#include <gtest/gtest.h>

#include <cstdint>

#include "niwelak/error.h"
#include "niwelak/generate.h"
#include "niwelak/road_class.h"

namespace niwelak {
namespace {

GenerateOptions longRoad(std::uint64_t realizations, int tracks) {
  GenerateOptions o;
  RoadClassChoice choice;
  choice.code = 6;
  o.roadClass = chooseRoadClass(choice);
  o.points = std::uint64_t{1} << 21;
  o.tracks = tracks;
  o.realizations = realizations;
  o.tyreHalfLength = 0.1;
  o.seed = 1;
  o.jobs = 1;
  return o;
}

TEST(StopRequest, StopsWithinTheLinesAmplitudesAndWithinOneRealization) {
  struct Case {
    const char* what;
    GenerateOptions options;
  };
  // Two realizations of four tracks share one table of amplitudes, made
  // before any realization; one realization of one track makes its own.
  const Case cases[] = {{"amplitudes kept for every realization", longRoad(2, 4)},
                        {"one realization of one track", longRoad(1, 1)}};
  for (const Case& c : cases) {
    int asked = 0, told = 0;
    try {
      generate(
          c.options, [&](std::uint64_t, std::uint64_t) { return ++told, true; }, [&] { return ++asked, true; });
      ADD_FAILURE() << c.what << ": not stopped";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::Cancelled) << c.what;
    }
    EXPECT_EQ(told, 0) << c.what << ": a realization was complete before the stop";
    EXPECT_EQ(asked, 1) << c.what;
  }
}

TEST(StopRequest, ARunNeverAskedToStopIsTheRunWithoutTheRequest) {
  GenerateOptions o = longRoad(2, 4);
  o.points = 4096;
  int asked = 0;
  const Road with = generate(o, {}, [&] { return ++asked, false; });
  const Road without = generate(o);
  EXPECT_GT(asked, 0);
  for (int t = 0; t < 4; ++t) {
    const auto a = with.track(1, t), b = without.track(1, t);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "track " << t << " point " << i;
  }
}

}  // namespace
}  // namespace niwelak
