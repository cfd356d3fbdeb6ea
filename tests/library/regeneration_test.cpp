// The options a generated file's provenance gives, through the public API
// alone: written as npy and read back, they make the same heights and, with
// the same (empty) command line, the same file, also for what the tool
// cannot ask for (two slopes, facts of a fit, a level drawn about any class).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/library_support.h"
#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/generate.h"
#include "tool/run_tool.h"

namespace niwelak {
namespace {

GenerateOptions small() {
  GenerateOptions o;
  o.roadClass = catalogueClass(6);
  o.points = 512;
  o.seed = 17;
  return o;
}

bool sameHeights(const Road& a, const Road& b) {
  if (a.realizations() != b.realizations() || a.tracks() != b.tracks() || a.points() != b.points()) return false;
  for (std::uint64_t r = 0; r < a.realizations(); ++r) {
    for (int t = 0; t < a.tracks(); ++t) {
      if (std::memcmp(a.track(r, t).data(), b.track(r, t).data(), a.points() * sizeof(double)) != 0) return false;
    }
  }
  return true;
}

TEST(Regeneration, TheFactsOfAFileMakeItsRoadAgain) {
  struct Case {
    const char* name;
    GenerateOptions options;
    bool sameFile;  // false: the file made again no longer says its level was drawn
  };
  GenerateOptions twoSlopes = small();
  twoSlopes.roadClass = explicitClass(2.0, 2e-6);
  twoSlopes.roadClass.weAbove = 3.2;
  GenerateOptions fitted = small();
  fitted.fittedFrom = {{"level_m3", "0.000123", Fact::Kind::Number}, {"source.path", "measured.csv", Fact::Kind::Text}};
  GenerateOptions drawnIso = small();
  drawnIso.roadClass = iso8608Class("D");
  drawnIso.drawLevel = true;
  GenerateOptions drawnCatalogue = small();
  drawnCatalogue.drawLevel = true;
  GenerateOptions drawnLevel = small();
  drawnLevel.roadClass = levelClass(3e-5, 2.4);
  drawnLevel.drawLevel = true;
  GenerateOptions laplace = small();
  laplace.kurtosis = 6.0;
  laplace.kurtosisHold = 2.5;
  laplace.leadIn = 3.0;
  laplace.blend = 1.2;
  laplace.periodic = false;
  laplace.tracks = 3;
  laplace.realizations = 4;
  laplace.targetIri = 2.5;
  laplace.targetIriEachTrack = true;
  GenerateOptions drawnSeed = small();
  drawnSeed.seed = 0xfedcba9876543210ull;
  drawnSeed.seedDrawn = true;
  drawnSeed.targetRms = 0.002;
  const Case cases[] = {{"two slopes", twoSlopes, true},          {"from a fit", fitted, true},
                        {"level drawn in an ISO class", drawnIso, true},
                        {"level drawn about a catalogue class", drawnCatalogue, true},
                        {"level drawn about a level", drawnLevel, false},
                        {"Laplace, lead-in, not periodic, targets", laplace, true},
                        {"a drawn seed", drawnSeed, true}};
  const library_testing::ScratchDirectory dir;
  for (const Case& c : cases) {
    const Road road = generate(c.options);
    writeRoad(dir / "first.npy", road, OutputFormat::Npy);
    GenerateOptions again;
    ASSERT_NO_THROW(again = regenerationOptions(readRoads(dir / "first.npy").provenance)) << c.name;
    again.jobs = 3;
    const Road made = generate(again);
    EXPECT_TRUE(sameHeights(road, made)) << c.name;
    writeRoad(dir / "again.npy", made, OutputFormat::Npy);
    EXPECT_EQ(internal::testing::readFile(dir / "first.npy") == internal::testing::readFile(dir / "again.npy"), c.sameFile) << c.name;
  }
}

TEST(Regeneration, RefusesFactsThatDoNotDescribeAGeneratedRoad) {
  const library_testing::ScratchDirectory dir;
  writeRoad(dir / "road.csv", generate(small()), OutputFormat::Csv);
  const Provenance facts = readRoads(dir / "road.csv").provenance;
  struct Case {
    const char* name;
    Provenance facts;
    const char* said;
  };
  Provenance composed = facts;
  composed.push_back({"road_description", "{}", Fact::Kind::Text});
  Provenance otherStream;
  for (const Fact& f : facts) otherStream.push_back(f.key == "random_stream" ? Fact{f.key, "pcg", f.kind} : f);
  Provenance steeper = facts;
  for (Fact& f : steeper) {
    if (f.key == "we") f.value = "2.5";  // gd_n0_m3 then disagrees
  }
  Provenance noBand;
  for (const Fact& f : facts) {
    if (f.key != "band_wu_m") noBand.push_back(f);
  }
  const Case cases[] = {{"none", {}, "records no provenance"},
                        {"a composed road", composed, "generate --road"},
                        {"another stream", otherStream, "'random_stream' is 'pcg'"},
                        {"a slope changed", steeper, "'gd_n0_m3'"},
                        {"no band", noBand, "'band_wu_m'"}};
  for (const Case& c : cases) {
    try {
      regenerationOptions(c.facts);
      ADD_FAILURE() << c.name << ": taken";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument) << c.name;
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// A road composed of sections records its description, from which it is
// made again, not the facts of one spectrum.
TEST(Regeneration, SendsAComposedRoadToItsDescription) {
  RoadDescription d;
  RoadSection a;
  a.length = 30.0;
  a.spectrum.roadClass = iso8608Class("B");
  RoadSection b = a;
  b.spectrum.roadClass = iso8608Class("D");
  d.sections = {a, b};
  d.transition = 5.0;
  d.road.seed = 3;
  const library_testing::ScratchDirectory dir;
  writeRoad(dir / "composed.csv", generate(d), OutputFormat::Csv);
  try {
    regenerationOptions(readRoads(dir / "composed.csv").provenance);
    ADD_FAILURE() << "taken";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("generate --road"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace niwelak
