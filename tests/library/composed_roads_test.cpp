// Roads composed from a description through the public library: their
// grid, lead-in and description; their files, read back to the same
// heights, recording the description and no one spectrum of the road;
// progress, a stopped run, a refused description.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/library_support.h"
#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/generate.h"

namespace niwelak {
namespace {

using library_testing::ScratchDirectory;

// The tests take their numbers from this one description: 60 m + 40 m make a 100 m road, and 3
// realizations of 3 tracks make 9 profiles. It is returned by value, so a test can change its own
// copy; a change here shifts the counts and indices written out below.
RoadDescription twoSections() {
  RoadDescription d;
  RoadSection a;
  a.length = 60.0;
  a.spectrum.roadClass = iso8608Class("B");
  a.spectrum.waveHigh = 30.0;
  // Copied from the first section, so the 30 m upper wavelength carries over; only length, class
  // and kurtosis differ.
  RoadSection b = a;
  b.length = 40.0;
  b.spectrum.roadClass = iso8608Class("D");
  b.spectrum.kurtosis = 5.0;
  d.sections = {a, b};
  d.transition = 8.0;
  d.road.step = 0.1;
  d.road.tracks = 3;
  d.road.realizations = 3;
  d.road.seed = 31;
  // 5 m at a 0.1 m step is 50 points, the offset at which the road itself begins in every track.
  d.road.leadIn = 5.0;
  RoadEvent hump;
  hump.kind = RoadEvent::Kind::Hump;
  hump.at = 30.0;
  hump.height = 0.07;
  hump.length = 3.6;
  d.events = {hump};
  return d;
}

TEST(ComposedRoads, GridLeadInAndDescription) {
  const RoadDescription d = twoSections();
  const Road road = generate(d);
  EXPECT_EQ(road.roadPoints(), 1001u) << "100 m at 0.1 m, both ends";
  EXPECT_EQ(road.leadInPoints(), 50u);
  EXPECT_EQ(road.points(), 1051u);
  // x counts from the start of the road, not of the lead-in: index 50 lies at 0 and the last
  // index, 1050, at (1050 - 50) * 0.1 = 100 m.
  EXPECT_DOUBLE_EQ(road.x(road.points() - 1), 100.0);
  EXPECT_FALSE(road.periodic());
  EXPECT_EQ(road.tracks(), 3);
  EXPECT_EQ(road.realizations(), 3u);
  ASSERT_NE(road.description(), nullptr);
  EXPECT_EQ(road.description()->sections.size(), 2u);
  EXPECT_EQ(road.description()->events.size(), 1u);
  EXPECT_EQ(road.options().roadClass.gwm0, iso8608Class("B").gwm0) << "the first section's spectrum";
  // The lead-in starts flat; the hump's top stands 0.07 m above the road.
  for (int t = 0; t < 3; ++t) EXPECT_EQ(road.track(1, t)[0], 0.0);
  // With gwm0 zero in both sections the roughness vanishes, so the height measured at the hump is
  // the hump's alone.
  RoadDescription flatRoad = d;
  for (auto& s : flatRoad.sections) s.spectrum.roadClass.gwm0 = 0.0;
  const Road hump = generate(flatRoad);
  // The hump starts at 30 m and is 3.6 m long, so its middle is at 30 + 1.8 m: 318 steps past the
  // 50 lead-in points.
  EXPECT_NEAR(hump.track(0, 1)[50 + 318], 0.07, 1e-6) << "x = 31.8 m, the middle of the hump";
  GenerateOptions plain;
  plain.roadClass = iso8608Class("C");
  EXPECT_EQ(generate(plain).description(), nullptr);
}

// CSV and npy of a composed road read back to its heights (lead-in too),
// with the description recorded and no spectrum to check the road against.
TEST(ComposedRoads, FilesRecordTheDescriptionAndNoOneSpectrum) {
  const RoadDescription d = twoSections();
  const Road road = generate(d);
  const ScratchDirectory dir;
  for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Npy}) {
    const std::string path = dir / (format == OutputFormat::Csv ? "road.csv" : "road.npy");
    writeRoad(path, road, format);
    const RoadFile file = readRoads(path);
    EXPECT_EQ(textFact(file.provenance, "road_description"), roadDescriptionJson(d)) << path;
    EXPECT_EQ(countFact(file.provenance, "sections"), 2u) << path;
    EXPECT_EQ(countFact(file.provenance, "events"), 1u) << path;
    for (const char* key : {"we", "gwm0_m3_per_rad", "band_wl_m", "band_wu_m", "tyre_sla_m", "coherence_wko"}) {
      EXPECT_FALSE(textFact(file.provenance, key)) << path << ": " << key;
    }
    // Every command that reads it says why its estimates mix the sections.
    ASSERT_EQ(file.notes.size(), 1u) << path;
    EXPECT_NE(file.notes[0].find("composed"), std::string::npos) << file.notes[0];
    ASSERT_EQ(file.profiles.size(), 9u) << path;
    for (std::size_t k = 0; k < file.profiles.size(); ++k) {
      const RoadProfile& p = file.profiles[k];
      EXPECT_FALSE(p.spectrum) << path << " " << p.name;
      // Tracks vary fastest in the file: profile 7 is realization 2, track 1.
      const std::span<const double> track = road.track(k / 3, static_cast<int>(k % 3));
      ASSERT_EQ(p.leadIn.size() + p.heights.size(), track.size()) << path;
      for (std::size_t i = 0; i < p.leadIn.size(); ++i) ASSERT_EQ(p.leadIn[i], track[i]) << path;
      // Compared for equality, without a tolerance, so both formats must give back each double
      // exactly.
      for (std::size_t i = 0; i < p.heights.size(); ++i) ASSERT_EQ(p.heights[i], track[50 + i]) << path;
    }
  }
  // The program's layout holds a road of one class.
  try {
    writeRoad(dir / "road.wyn", road, OutputFormat::Wyn);
    ADD_FAILURE() << "a composed road written as wyn";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("composed of sections"), std::string::npos) << e.what();
  }
}

// A stop asked for by the caller is reported as Cancelled, a refused description as
// InvalidArgument. Each try block records a failure after the call, since a normal return would
// otherwise pass unnoticed.
TEST(ComposedRoads, ProgressStopAndRefusal) {
  RoadDescription d = twoSections();
  d.road.realizations = 5;
  std::vector<std::uint64_t> told;
  // Progress is told once per realization, counting from 1 up to the total; returning true lets
  // the run go on.
  generate(d, [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_EQ(total, 5u);
    told.push_back(done);
    return true;
  });
  EXPECT_EQ(told, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
  try {
    generate(d, [](std::uint64_t, std::uint64_t) { return false; });
    ADD_FAILURE() << "not stopped by its progress";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Cancelled);
  }
  try {
    // The separate stop function has the opposite sense: here true ends the run, and no progress
    // function is given.
    generate(d, {}, [] { return true; });
    ADD_FAILURE() << "not stopped when asked";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Cancelled);
  }
  RoadDescription large = d;
  // The heights alone need 200 * 3 * 1051 doubles of 8 bytes, about 5 MB, against a limit of 1
  // MiB. The limit is set on a copy, so it cannot cause the refusal tested next.
  large.road.memoryLimitBytes = 1 << 20;
  large.road.realizations = 200;
  try {
    generate(large);
    ADD_FAILURE() << "made beyond its memory limit";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument);
    EXPECT_NE(std::string(e.what()).find("not enough memory"), std::string::npos) << e.what();
  }
  // 3 m is shorter than the 8 m transition. The message counts sections from 1, so index 1 is
  // named section 2.
  d.sections[1].length = 3.0;
  try {
    generate(d);
    ADD_FAILURE() << "a section too short for its transition made";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument);
    EXPECT_NE(std::string(e.what()).find("section 2 is 3 m long"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace niwelak
