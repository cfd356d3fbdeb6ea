// The road spectrum a file's facts record: taken only when every fact is
// there, makes a spectrum a road can have, and was recorded for the
// profile's own step.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "library/formats/recorded_spectrum.h"

namespace niwelak::internal {
namespace {

generate::Provenance generated() {
  generate::Provenance facts;
  generate::addText(facts, "subcommand", "generate");
  generate::addNumber(facts, "we", 2.0);
  generate::addNumber(facts, "gwm0_m3_per_rad", 1.6e-5);
  generate::addNumber(facts, "step_m", 0.1);
  generate::addNumber(facts, "band_wl_m", 0.5);
  generate::addNumber(facts, "band_wu_m", 100.0);
  generate::addNumber(facts, "tyre_sla_m", 0.1);
  return facts;
}

generate::Provenance without(const std::string& key) {
  generate::Provenance facts;
  for (const generate::Fact& f : generated()) {
    if (f.key != key) facts.push_back(f);
  }
  return facts;
}

generate::Provenance with(const std::string& key, const std::string& value) {
  generate::Provenance facts = generated();
  for (generate::Fact& f : facts) {
    if (f.key == key) f.value = value;
  }
  return facts;
}

TEST(RecordedSpectrum, EveryFactOrNothing) {
  const std::optional<DrawnSpectrum> s = recordedSpectrum(generated(), 0.1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->we, 2.0);
  EXPECT_EQ(s->gwm0, 1.6e-5);
  EXPECT_EQ(s->waveLow, 0.5);
  EXPECT_EQ(s->waveHigh, 100.0);
  EXPECT_EQ(s->tyreHalfLength, 0.1);
  // Without the step recorded, the facts stand as they are.
  EXPECT_TRUE(recordedSpectrum(without("step_m"), 0.25));

  const struct {
    const char* name;
    generate::Provenance facts;
    double step;
  } refused[] = {
      {"no waviness", without("we"), 0.1},
      {"no level", without("gwm0_m3_per_rad"), 0.1},
      {"no WL", without("band_wl_m"), 0.1},
      {"no WU", without("band_wu_m"), 0.1},
      {"no tyre filter", without("tyre_sla_m"), 0.1},
      {"a level that is a word", with("gwm0_m3_per_rad", "rough"), 0.1},
      {"a level of 0", with("gwm0_m3_per_rad", "0"), 0.1},
      {"a negative waviness", with("we", "-1"), 0.1},
      {"WL above WU", with("band_wl_m", "200"), 0.1},
      {"a negative tyre filter", with("tyre_sla_m", "-0.1"), 0.1},
      {"an infinite WU", with("band_wu_m", "inf"), 0.1},
      {"another grid's step", generated(), 0.2},
      {"a step a ten-thousandth away", generated(), 0.1 * (1 + 1e-4)},
  };
  for (const auto& r : refused) EXPECT_FALSE(recordedSpectrum(r.facts, r.step)) << r.name;
  // The step as the reader rebuilds it from the abscissae, to its
  // rounding, or as a results file prints it (H = 0.100000001).
  EXPECT_TRUE(recordedSpectrum(generated(), 0.1 * (1 + 1e-12)));
  EXPECT_TRUE(recordedSpectrum(generated(), 0.100000001));
}

}  // namespace
}  // namespace niwelak::internal

namespace niwelak::internal {
namespace {

// A road composed of sections records no one spectrum: even with a
// spectrum's facts beside its description, none is taken, and a reader
// is told why its estimates mix the sections; any other road says nothing.
TEST(RecordedSpectrum, ComposedRoadHasNone) {
  generate::Provenance facts = generated();
  EXPECT_FALSE(composedRoadNote(facts));
  generate::addCount(facts, "sections", 3);
  generate::addNumbers(facts, "section_gd_n0_m3", std::vector<double>{1e-5, 4e-5, 0.0});
  generate::addCount(facts, "events", 1);
  generate::addText(facts, "road_description", "{}");
  EXPECT_FALSE(recordedSpectrum(facts, 0.1));
  const std::optional<std::string> note = composedRoadNote(facts);
  ASSERT_TRUE(note);
  EXPECT_NE(note->find("3 sections (Gd(n0) 1e-05, 4e-05, 0 m^3) and 1 event"), std::string::npos) << *note;
  EXPECT_NE(note->find("mixes them"), std::string::npos) << *note;
}

}  // namespace
}  // namespace niwelak::internal
