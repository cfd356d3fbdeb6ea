// Roads generated in memory: the same heights, bit for bit, as the tool
// writes for the same options (its CSV read back exactly), and the same
// file when the library writes them; what a realization does not depend
// on; the buffer's layout; refusals and a stopped run.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "library/each_stream.h"
#include "library/library_support.h"
#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/generate.h"

namespace niwelak {
namespace {

using library_testing::csvHeights;
using library_testing::ScratchDirectory;
using internal::testing::readFile;
using internal::testing::runTool;

struct ToolCase {
  const char* name;
  std::vector<std::string> arguments;  // of niwelak-tool generate
  GenerateOptions options;             // the same, as a program sets them
};

GenerateOptions withClass(RoadClass c) {
  GenerateOptions o;
  o.roadClass = std::move(c);
  return o;
}

std::vector<ToolCase> toolCases() {
  std::vector<ToolCase> cases;
  {
    GenerateOptions o = withClass(iso8608Class("C"));
    o.points = 4096;
    o.seed = 1;
    cases.push_back({"IsoClassTwoTracks", {"--iso8608", "C", "--points", "4096", "--seed", "1"}, o});
  }
  {
    GenerateOptions o = withClass(catalogueClass(6));
    o.points = 2000;
    o.tracks = 4;
    o.trackSpacing = 0.5;
    o.tyreHalfLength = 0.1;
    o.coherence = 0.3;
    o.seed = 42;
    cases.push_back({"CatalogueCodeFourTracksThroughTheTyre",
                     {"--class", "6", "--points", "2000", "--tracks", "4", "--track-spacing", "0.5", "--tyre", "0.1",
                      "--coherence", "0.3", "--seed", "42"},
                     o});
  }
  {
    GenerateOptions o = withClass(levelClass(1e-4, 2.5));
    o.step = 0.05;
    o.waveLow = 0.2;
    o.waveHigh = 50.0;
    o.points = 3000;
    o.seed = 7;
    cases.push_back({"LevelAndWavinessOnAnotherBandAndStep",
                     {"--level", "1e-4", "--we", "2.5", "--step", "0.05", "--band", "0.2,50", "--points", "3000",
                      "--seed", "7"},
                     o});
  }
  {
    GenerateOptions o = withClass(iso8608Class("B"));
    o.length = 200.0;
    o.leadIn = 10.0;
    o.blend = 4.0;
    o.seed = 3;
    cases.push_back({"LeadInWithABlend",
                     {"--iso8608", "B", "--length", "200", "--lead-in", "10", "--blend", "4", "--seed", "3"},
                     o});
  }
  {
    GenerateOptions o = withClass(iso8608Class("D"));
    o.points = 1500;
    o.periodic = false;
    o.seed = 9;
    cases.push_back({"NotPeriodic", {"--iso8608", "D", "--points", "1500", "--no-periodic", "--seed", "9"}, o});
  }
  {
    GenerateOptions o = withClass(iso8608Class("C"));
    o.points = 1024;
    o.realizations = 3;
    o.jobs = 2;
    o.seed = 11;
    cases.push_back({"ThreeRealizations",
                     {"--iso8608", "C", "--points", "1024", "--realizations", "3", "--jobs", "2", "--seed", "11"},
                     o});
  }
  {
    GenerateOptions o = withClass(explicitClass(2.0, 1e-5));
    o.tracks = 1;
    o.points = 512;
    o.seed = 5;
    cases.push_back({"OneTrackOfExplicitCoefficients",
                     {"--we", "2", "--gwm0", "1e-5", "--tracks", "1", "--points", "512", "--seed", "5"},
                     o});
  }
  return cases;
}

// So that the test's listing, and the names ctest gives it, show the case.
void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }

class SameAsTheTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(SameAsTheTool, HeightsBitForBitAndTheSameFile) {
  const ToolCase& c = GetParam();
  ScratchDirectory dir;
  std::vector<std::string> arguments = {"generate", "-o", dir / "tool.csv"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const auto run = runTool(arguments);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string toolText = readFile(dir / "tool.csv");

  // The file records how it was made: as the tool was run.
  GenerateOptions options = c.options;
  options.invocation.words = {NIWELAK_TOOL_BINARY};
  options.invocation.words.insert(options.invocation.words.end(), arguments.begin(), arguments.end());
  const Road road = generate(options);
  const auto fromTool = csvHeights(toolText, road.tracks());
  ASSERT_EQ(fromTool.columns.size(), road.realizations() * static_cast<std::size_t>(road.tracks()));
  for (std::uint64_t r = 0; r < road.realizations(); ++r) {
    for (int t = 0; t < road.tracks(); ++t) {
      const auto heights = road.track(r, t);
      const std::vector<double>& expected = fromTool.columns[r * static_cast<std::size_t>(road.tracks()) +
                                                             static_cast<std::size_t>(t)];
      ASSERT_EQ(heights.size(), expected.size()) << "realization " << r << ", track " << t;
      EXPECT_EQ(std::memcmp(heights.data(), expected.data(), expected.size() * sizeof(double)), 0)
          << "realization " << r << ", track " << t;
    }
  }
  for (std::size_t i = 0; i < fromTool.x.size(); ++i) {
    // The tool prints x to 12 digits.
    ASSERT_NEAR(road.x(i), fromTool.x[i], 1e-9 * (1.0 + std::abs(fromTool.x[i]))) << "point " << i;
  }

  writeCsv(dir / "library.csv", road);
  EXPECT_EQ(readFile(dir / "library.csv"), toolText);
  generateFile(options, OutputFormat::Csv, dir / "streamed.csv");
  EXPECT_EQ(readFile(dir / "streamed.csv"), toolText);
}

INSTANTIATE_TEST_SUITE_P(Library, SameAsTheTool, ::testing::ValuesIn(toolCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
  const char* name;
  OutputFormat format;
  std::vector<std::string> arguments;
};

TEST(SameFileAsTheTool, InEveryFormat) {
  GenerateOptions o = withClass(iso8608Class("C"));
  o.points = 1024;
  o.tracks = 3;
  o.seed = 21;
  const std::vector<std::string> common = {"--iso8608", "C", "--points", "1024", "--tracks", "3", "--seed", "21"};
  const FormatCase cases[] = {
      {"wyn", OutputFormat::Wyn, {"--format", "wyn"}},
      {"crg", OutputFormat::Crg, {"--format", "crg"}},
      {"crg double", OutputFormat::CrgDouble, {"--format", "crg", "--double"}},
  };
  for (const FormatCase& c : cases) {
    ScratchDirectory dir;
    std::vector<std::string> arguments = {"generate", "-o", dir / "tool.out"};
    arguments.insert(arguments.end(), common.begin(), common.end());
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto run = runTool(arguments);
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    o.invocation.words = {NIWELAK_TOOL_BINARY};
    o.invocation.words.insert(o.invocation.words.end(), arguments.begin(), arguments.end());
    writeRoad(dir / "library.out", generate(o), c.format);
    EXPECT_EQ(readFile(dir / "library.out"), readFile(dir / "tool.out")) << c.name;
  }
}

bool sameBits(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

GenerateOptions fiveRealizations() {
  GenerateOptions o = withClass(iso8608Class("D"));
  o.points = 2048;
  o.tracks = 3;
  o.realizations = 5;
  o.seed = 77;
  return o;
}

EACH_STREAM_SUITE(Realizations);
EACH_STREAM_SUITE(Tracks);

TEST_P(Realizations, DoNotDependOnTheJobsNorOnHowManyAreMade) {
  GenerateOptions serial = fiveRealizations();
  serial.stream = GetParam();
  serial.jobs = 1;
  GenerateOptions parallel = serial;
  parallel.jobs = 5;
  GenerateOptions alone = serial;
  alone.realizations = 1;
  const Road a = generate(serial), b = generate(parallel), first = generate(alone);
  for (std::uint64_t r = 0; r < a.realizations(); ++r) {
    for (int t = 0; t < a.tracks(); ++t) EXPECT_TRUE(sameBits(a.track(r, t), b.track(r, t))) << r << "/" << t;
  }
  for (int t = 0; t < a.tracks(); ++t) EXPECT_TRUE(sameBits(a.track(0, t), first.track(0, t))) << t;
  // Different realizations are different roads.
  EXPECT_FALSE(sameBits(a.track(0, 0), a.track(1, 0)));
}

// One long road is worked on by all the threads the run has (its lines
// drawn and transformed in runs beside each other), Gaussian and Laplace:
// the same bits as on one thread.
TEST_P(Realizations, OneLongRoadOnManyThreadsIsTheRoadOfOne) {
  for (const double kurtosis : {3.0, 6.0}) {
    GenerateOptions o = withClass(iso8608Class("C"));
    o.stream = GetParam();
    o.points = std::size_t{1} << 17;  // beyond the lines below which one thread does it all
    o.tracks = 3;
    o.seed = 5;
    o.kurtosis = kurtosis;
    o.jobs = 1;
    const Road one = generate(o);
    o.jobs = 7;
    const Road many = generate(o);
    for (int t = 0; t < one.tracks(); ++t) EXPECT_TRUE(sameBits(one.track(0, t), many.track(0, t))) << kurtosis << "/" << t;
  }
}

TEST_P(Tracks, AddingTracksLeavesTheFirstOnesAsTheyWere) {
  GenerateOptions two = fiveRealizations();
  two.stream = GetParam();
  two.tracks = 2;
  two.realizations = 1;
  GenerateOptions five = two;
  five.tracks = 5;
  const Road a = generate(two), b = generate(five);
  for (int t = 0; t < 2; ++t) EXPECT_TRUE(sameBits(a.track(0, t), b.track(0, t))) << t;
}

// The Mersenne Twister stream is the generator's as it was before the
// choice of stream, bit for bit: these heights were written by the tool of
// the build before it (npy files, read by numpy, printed as hexadecimal
// doubles) for the same options, which cover the table of amplitudes
// kept for many realizations, a long road on many threads, a Laplace road
// and the tyre filter on a road not periodic.
TEST(Mt19937Roads, AreTheHeightsOfTheGeneratorBeforeTheChoiceOfStream) {
  struct Height {
    std::uint64_t realization;
    int track;
    std::size_t point;
    double z;
  };
  struct Pin {
    const char* name;
    GenerateOptions options;
    std::vector<Height> heights;
  };
  std::vector<Pin> pins(4);
  pins[0].name = "class C, 3 tracks, 2 realizations";
  pins[0].options.roadClass = iso8608Class("C");
  pins[0].options.points = 4096;
  pins[0].options.tracks = 3;
  pins[0].options.seed = 123456789;
  pins[0].options.realizations = 2;
  pins[0].heights = {{0, 0, 0, -0x1.5d93cd3b48b88p-6},
                     {0, 2, 1000, -0x1.63b503b0f3db6p-8},
                     {1, 1, 4095, -0x1.079081d8a3876p-8},
                     {1, 0, 2047, -0x1.68e8895e2a51fp-6}};
  pins[1].name = "2^17 points on 7 jobs";
  pins[1].options.roadClass = catalogueClass(6);
  pins[1].options.points = 131072;
  pins[1].options.seed = 5;
  pins[1].options.jobs = 7;
  pins[1].heights = {{0, 0, 0, 0x1.f2e288587df40p-12}, {0, 1, 100000, 0x1.dc899095aa25ep-9}};
  pins[2].name = "Laplace, kurtosis 6";
  pins[2].options.roadClass = iso8608Class("D");
  pins[2].options.points = 8192;
  pins[2].options.seed = 11;
  pins[2].options.kurtosis = 6.0;
  pins[2].heights = {{0, 0, 5, -0x1.3bafe50247deep-6}, {0, 1, 8000, 0x1.b37291b528e7bp-6}};
  pins[3].name = "tyre filter, not periodic";
  pins[3].options.roadClass = levelClass(3e-4, 2.5);
  pins[3].options.tyreHalfLength = 0.1;
  pins[3].options.points = 4096;
  pins[3].options.seed = 9;
  pins[3].options.periodic = false;
  pins[3].heights = {{0, 0, 17, -0x1.d785d6a546845p-7}, {0, 1, 3000, -0x1.0285828af8ccdp-5}};
  for (Pin& p : pins) {
    p.options.stream = RandomStream::Mt19937;
    const Road road = generate(p.options);
    for (const Height& h : p.heights) {
      EXPECT_EQ(road.track(h.realization, h.track)[h.point], h.z) << p.name << ": " << h.realization << "/" << h.track
                                                                  << "/" << h.point;
    }
    // The default stream is another road.
    p.options.stream = RandomStream::Philox;
    EXPECT_NE(generate(p.options).track(0, 0)[p.heights[0].point], road.track(0, 0)[p.heights[0].point]) << p.name;
  }
}

TEST(Layout, EveryTrackLiesWhereTheStridesSay) {
  GenerateOptions o = fiveRealizations();
  o.leadIn = 3.05;  // not whole cache lines of points, nor whole steps
  const Road road = generate(o);
  EXPECT_EQ(road.leadInPoints(), 31u);
  EXPECT_EQ(road.points(), road.leadInPoints() + road.roadPoints());
  EXPECT_GE(road.trackStride(), road.points());
  EXPECT_EQ(road.realizationStride(), road.trackStride() * 3);
  for (std::uint64_t r = 0; r < road.realizations(); ++r) {
    for (int t = 0; t < road.tracks(); ++t) {
      EXPECT_EQ(road.track(r, t).data(), road.data() + r * road.realizationStride() + t * road.trackStride());
      // The lead-in starts flat at 0.
      EXPECT_EQ(road.track(r, t)[0], 0.0);
    }
  }
  EXPECT_DOUBLE_EQ(road.x(0), -3.1);
  EXPECT_EQ(road.x(road.leadInPoints()), 0.0);
  EXPECT_THROW(road.track(5, 0), Error);
  EXPECT_THROW(road.track(0, 3), Error);
}

struct RefusalCase {
  const char* name;
  void (*change)(GenerateOptions&);
  const char* message;
};

TEST(Refusals, WithTheToolsMessages) {
  const RefusalCase cases[] = {
      {"negative step", [](GenerateOptions& o) { o.step = -1.0; },
       "the step must be a positive number of metres, not -1"},
      {"points and length", [](GenerateOptions& o) { o.length = 100.0; },
       "give either the number of points or the length, not both"},
      {"no track", [](GenerateOptions& o) { o.tracks = 0; }, "the number of tracks must be between 1 and 10000, not 0"},
      {"band upside down", [](GenerateOptions& o) { o.waveLow = 10.0, o.waveHigh = 1.0; },
       "the band needs 0 < WL < WU, not WL = 10, WU = 1"},
      {"negative coherence", [](GenerateOptions& o) { o.coherence = -0.1; },
       "the coherence coefficient WKO must be zero or positive, not -0.1"},
      {"more than memory holds",
       [](GenerateOptions& o) {
         o.realizations = 1000;
         o.memoryLimitBytes = std::uint64_t{32} << 20;  // room for one realization at a time, not all of them
       },
       "not enough memory: 1000 realizations x 3 tracks x 2048 points need 48 MiB and their transform 9 MiB, more "
       "than the 32 MiB of memory available"},
  };
  for (const RefusalCase& c : cases) {
    GenerateOptions o = fiveRealizations();
    c.change(o);
    try {
      generate(o);
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument) << c.name;
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

TEST(Progress, ToldOfEveryRealizationAndStoppedWhenTheCallerSaysSo) {
  GenerateOptions o = fiveRealizations();
  o.jobs = 3;
  std::vector<std::uint64_t> told;
  generate(o, [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_EQ(total, 5u);
    told.push_back(done);
    return true;
  });
  EXPECT_EQ(told, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));

  o.jobs = 1;
  int calls = 0;
  try {
    generate(o, [&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
    ADD_FAILURE() << "not stopped";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Cancelled);
  }
  EXPECT_EQ(calls, 2);
}

TEST(Plan, SaysWhatTheOptionsComeTo) {
  GenerateOptions o = withClass(iso8608Class("C"));
  o.points = 1000001;  // 7 x 142857.3: not a fast length
  const RoadPlan plan = planRoad(o);
  EXPECT_GT(plan.synthesizedPoints, 1000001u);
  EXPECT_EQ(plan.synthesizedPoints % 2, 0u);
  ASSERT_FALSE(plan.notes.empty());
  EXPECT_NE(plan.notes.front().find("rounded up from 1000001"), std::string::npos) << plan.notes.front();
}

}  // namespace
}  // namespace niwelak
