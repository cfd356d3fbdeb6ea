// Road descriptions read from TOML and JSON: every key lands where it
// belongs, both formats read the same description alike, the JSON the
// library writes reads back to the very description it was written from,
// and every mistake is refused with the file, the line and the key.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "niwelak/error.h"
#include "niwelak/road_class.h"
#include "niwelak/road_description.h"

namespace niwelak {
namespace {

// Every field the keys fill, compared exactly.
void expectSameSpectrum(const GenerateOptions& a, const GenerateOptions& b, const std::string& where) {
  // The helper runs once per section, so a failure's own line number cannot tell which section
  // differed; the trace adds that name to the failures below until the function returns.
  SCOPED_TRACE(where);
  // EXPECT_EQ on purpose, not a near comparison: a round trip that loses the last bit of a
  // coefficient has to fail. It has one blind spot, since 0.0 equals -0.0, so a test that cares
  // about the sign of zero must check it separately.
  EXPECT_EQ(a.roadClass.we, b.roadClass.we);
  EXPECT_EQ(a.roadClass.gwm0, b.roadClass.gwm0);
  EXPECT_EQ(a.roadClass.code, b.roadClass.code);
  EXPECT_EQ(a.roadClass.label, b.roadClass.label);
  EXPECT_EQ(a.roadClass.weAbove, b.roadClass.weAbove);
  EXPECT_EQ(a.waveLow, b.waveLow);
  EXPECT_EQ(a.waveHigh, b.waveHigh);
  EXPECT_EQ(a.tyreHalfLength, b.tyreHalfLength);
  EXPECT_EQ(a.coherence, b.coherence);
  EXPECT_EQ(a.kurtosis, b.kurtosis);
  EXPECT_EQ(a.kurtosisHold, b.kurtosisHold);
  EXPECT_EQ(a.targetIri, b.targetIri);
  EXPECT_EQ(a.targetIriEachTrack, b.targetIriEachTrack);
  EXPECT_EQ(a.targetRms, b.targetRms);
  EXPECT_EQ(a.drawLevel, b.drawLevel);
}

void expectSame(const RoadDescription& a, const RoadDescription& b) {
  // Compared apart from the seed itself, because a description with no seed and one that gives a
  // seed of 0 could otherwise pass for the same.
  EXPECT_EQ(a.seedGiven, b.seedGiven);
  EXPECT_EQ(a.road.seed, b.road.seed);
  EXPECT_EQ(a.road.realizations, b.road.realizations);
  EXPECT_EQ(a.road.tracks, b.road.tracks);
  EXPECT_EQ(a.road.trackSpacing, b.road.trackSpacing);
  EXPECT_EQ(a.road.step, b.road.step);
  EXPECT_EQ(a.road.leadIn, b.road.leadIn);
  EXPECT_EQ(a.road.blend, b.road.blend);
  EXPECT_EQ(a.transition, b.transition);
  // ASSERT, because the loop indexes both lists by the size of the first. It leaves only this
  // helper: the events are then not compared, but the calling test carries on.
  ASSERT_EQ(a.sections.size(), b.sections.size());
  for (std::size_t i = 0; i < a.sections.size(); ++i) {
    EXPECT_EQ(a.sections[i].length, b.sections[i].length) << "section " << i + 1;
    EXPECT_EQ(a.sections[i].transition, b.sections[i].transition) << "section " << i + 1;
    // Numbered from 1, as the library's own messages number sections, so index 0 is reported as
    // "section 1".
    expectSameSpectrum(a.sections[i].spectrum, b.sections[i].spectrum, "section " + std::to_string(i + 1));
  }
  ASSERT_EQ(a.events.size(), b.events.size());
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i + 1));
    const RoadEvent &x = a.events[i], &y = b.events[i];
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.shape, y.shape);
    EXPECT_EQ(x.law, y.law);
    // Pointers to members let one comparison serve the numeric fields. The list has to deduce to a
    // single type, so a field of another type needs a line of its own, as kind, shape and law have
    // above. A numeric field added to RoadEvent goes unchecked until it is listed here.
    for (auto field : {&RoadEvent::at, &RoadEvent::length, &RoadEvent::depth, &RoadEvent::height, &RoadEvent::ramp,
                       &RoadEvent::amplitude, &RoadEvent::wavelength, &RoadEvent::wavelengthEnd, &RoadEvent::cycles,
                       &RoadEvent::centre, &RoadEvent::width}) {
      EXPECT_EQ(x.*field, y.*field);
    }
  }
}

// One road of every kind of key: three sections named each way a class is
// named, and one event of every type.
const char* const FULL_TOML = R"(# a test road
seed = 42
realizations = 3
tracks = 4
track_spacing = 0.5
step = 0.05
lead_in = 20
blend = 5
transition = 8

[[section]]
length = 300
iso8608 = "C"
class_level = "random"
band = [0.2, 50]
tyre = 0.1
coherence = 0.3
kurtosis = 6
variance_hold = 25
target_iri = 2.5
target_iri_of = "each"

[[section]]
length = 200.5
transition = 12
class = 6

[[section]]
length = 150
level = 256e-6
we = 2.5
we_above = 1.5
target_rms = 0.004

[[section]]
length = 100
we = 3
gwm0 = 1e-6

[[event]]
type = "pothole"
at = 50
length = 0.8
depth = 0.05
width = 0.6
centre = -0.35
shape = "bevelled"
ramp = 0.1

[[event]]
type = "hump"
at = 120
length = 3.7
height = 0.075
shape = "flat-top"
ramp = 1.2

[[event]]
type = "joint"
at = 200
length = 0.02
depth = 0.01

[[event]]
type = "step"
at = 330
height = -0.02
ramp = 0.5

[[event]]
type = "cleat"
at = 400
length = 0.1
height = 0.02
ramp = 0.01

[[event]]
type = "sine"
at = 500
amplitude = 0.01
wavelength = 2
cycles = 5

[[event]]
type = "sweep"
at = 600
length = 100
amplitude = 0.005
wavelength = 10
wavelength_end = 0.5
law = "logarithmic"
)";

// The expected values are written out by hand rather than computed, which makes this the anchor
// for the tests that only compare two descriptions with each other. Exact equality works because
// the text "0.05" and the literal 0.05 must both become the nearest double.
TEST(RoadDescriptionKeys, EveryKeyOfATomlFileLandsInItsField) {
  const RoadDescription d = parseRoadDescription(FULL_TOML, DescriptionFormat::Toml, "road.toml");
  EXPECT_TRUE(d.seedGiven);
  EXPECT_EQ(d.road.seed, 42u);
  EXPECT_EQ(d.road.realizations, 3u);
  EXPECT_EQ(d.road.tracks, 4);
  EXPECT_EQ(d.road.trackSpacing, 0.5);
  EXPECT_EQ(d.road.step, 0.05);
  EXPECT_EQ(d.road.leadIn, 20.0);
  EXPECT_EQ(d.road.blend, 5.0);
  EXPECT_EQ(d.transition, 8.0);

  ASSERT_EQ(d.sections.size(), 4u);
  const GenerateOptions& c = d.sections[0].spectrum;
  EXPECT_EQ(d.sections[0].length, 300.0);
  // The road as a whole gives a transition of 8, yet this section's own stays unset: the general
  // value is not copied into sections that give none. The next section gives 12 and keeps it.
  EXPECT_FALSE(d.sections[0].transition);
  // The classes as the tool's own class choice names them.
  EXPECT_EQ(c.roadClass.gwm0, iso8608Class("C").gwm0);
  EXPECT_EQ(c.roadClass.label, "ISO 8608 class C");
  // From class_level = "random". The class still carries the gwm0 of class C checked above; only
  // this flag asks for a drawn level.
  EXPECT_TRUE(c.drawLevel);
  // The two numbers of 'band' go to two fields, the lower wavelength first: [0.2, 50] becomes 0.2
  // here and 50 in waveHigh.
  EXPECT_EQ(c.waveLow, 0.2);
  EXPECT_EQ(c.waveHigh, 50.0);
  EXPECT_EQ(c.tyreHalfLength, 0.1);
  EXPECT_EQ(c.coherence, 0.3);
  EXPECT_EQ(c.kurtosis, 6.0);
  EXPECT_EQ(c.kurtosisHold, 25.0);
  EXPECT_EQ(c.targetIri, 2.5);
  // target_iri_of = "each" is held as a flag beside the target value, not as a second target.
  EXPECT_TRUE(c.targetIriEachTrack);
  EXPECT_FALSE(c.targetRms);

  EXPECT_EQ(d.sections[1].length, 200.5);
  EXPECT_EQ(d.sections[1].transition, 12.0);
  // A catalogue class keeps its code as well as its coefficients, so both are checked.
  EXPECT_EQ(d.sections[1].spectrum.roadClass.code, 6);
  EXPECT_EQ(d.sections[1].spectrum.roadClass.gwm0, catalogueClass(6).gwm0);
  // What a section does not give is the generator's default.
  const GenerateOptions defaults;
  // Compared with a default-constructed GenerateOptions instead of a number, so a changed default
  // does not break this check. The kurtosis below is pinned to 3 as a number.
  EXPECT_EQ(d.sections[1].spectrum.waveLow, defaults.waveLow);
  EXPECT_EQ(d.sections[1].spectrum.coherence, defaults.coherence);
  EXPECT_EQ(d.sections[1].spectrum.kurtosis, 3.0);
  EXPECT_FALSE(d.sections[1].spectrum.drawLevel);

  const RoadClass& two = d.sections[2].spectrum.roadClass;
  EXPECT_EQ(two.we, 2.5);
  // The description holds no level: 'level' and 'we' are turned into a gwm0 while reading. The
  // test makes the same conversion with levelClass, so 256e-6 with an exponent of 2.5 must give
  // exactly that coefficient.
  EXPECT_EQ(two.gwm0, levelClass(256e-6, 2.5).gwm0);
  EXPECT_EQ(two.weAbove, 1.5);
  EXPECT_EQ(d.sections[2].spectrum.targetRms, 0.004);
  EXPECT_EQ(d.sections[3].spectrum.roadClass.we, 3.0);
  // Here 'we' and 'gwm0' are given outright, so the coefficient is taken as written, with no
  // conversion as in the section before.
  EXPECT_EQ(d.sections[3].spectrum.roadClass.gwm0, 1e-6);
  EXPECT_FALSE(d.sections[3].spectrum.roadClass.weAbove);

  ASSERT_EQ(d.events.size(), 7u);
  const RoadEvent& pothole = d.events[0];
  EXPECT_EQ(pothole.kind, RoadEvent::Kind::Pothole);
  EXPECT_EQ(pothole.shape, RoadEvent::Shape::Bevelled);
  EXPECT_EQ(pothole.at, 50.0);
  EXPECT_EQ(pothole.length, 0.8);
  EXPECT_EQ(pothole.depth, 0.05);
  EXPECT_EQ(pothole.width, 0.6);
  // A centre may be negative, unlike a width, which has to be positive.
  EXPECT_EQ(pothole.centre, -0.35);
  EXPECT_EQ(pothole.ramp, 0.1);
  EXPECT_EQ(d.events[1].kind, RoadEvent::Kind::Hump);
  EXPECT_EQ(d.events[1].shape, RoadEvent::Shape::FlatTop);
  EXPECT_EQ(d.events[1].height, 0.075);
  EXPECT_EQ(d.events[1].width, std::numeric_limits<double>::infinity());  // every track
  EXPECT_EQ(d.events[2].kind, RoadEvent::Kind::Joint);
  EXPECT_EQ(d.events[2].depth, 0.01);
  EXPECT_EQ(d.events[3].kind, RoadEvent::Kind::Step);
  // A step's height keeps its sign; -0.02 is a valid value and not a mistake to refuse.
  EXPECT_EQ(d.events[3].height, -0.02);
  EXPECT_EQ(d.events[4].kind, RoadEvent::Kind::Cleat);
  EXPECT_EQ(d.events[4].ramp, 0.01);
  EXPECT_EQ(d.events[5].kind, RoadEvent::Kind::Sine);
  EXPECT_EQ(d.events[5].cycles, 5.0);
  EXPECT_EQ(d.events[5].wavelength, 2.0);
  EXPECT_EQ(d.events[6].kind, RoadEvent::Kind::Sweep);
  EXPECT_EQ(d.events[6].law, RoadEvent::SweepLaw::Logarithmic);
  EXPECT_EQ(d.events[6].wavelengthEnd, 0.5);
  // A shape that is not given stays Default in the description, so reading does not replace it
  // with a concrete shape.
  EXPECT_EQ(d.events[6].shape, RoadEvent::Shape::Default);
}

TEST(RoadDescriptionKeys, JsonTakesTheSameKeysAsToml) {
  // The same values as FULL_TOML, key for key. A change to one text has to be made in the other
  // too, or the comparison below fails.
  const char* const json = R"({"seed": 42, "realizations": 3, "tracks": 4, "track_spacing": 0.5, "step": 0.05,
    "lead_in": 20, "blend": 5, "transition": 8,
    "section": [
      {"length": 300, "iso8608": "C", "class_level": "random", "band": [0.2, 50], "tyre": 0.1, "coherence": 0.3,
       "kurtosis": 6, "variance_hold": 25, "target_iri": 2.5, "target_iri_of": "each"},
      {"length": 200.5, "transition": 12, "class": 6},
      {"length": 150, "level": 256e-6, "we": 2.5, "we_above": 1.5, "target_rms": 0.004},
      {"length": 100, "we": 3, "gwm0": 1e-6}],
    "event": [
      {"type": "pothole", "at": 50, "length": 0.8, "depth": 0.05, "width": 0.6, "centre": -0.35,
       "shape": "bevelled", "ramp": 0.1},
      {"type": "hump", "at": 120, "length": 3.7, "height": 0.075, "shape": "flat-top", "ramp": 1.2},
      {"type": "joint", "at": 200, "length": 0.02, "depth": 0.01},
      {"type": "step", "at": 330, "height": -0.02, "ramp": 0.5},
      {"type": "cleat", "at": 400, "length": 0.1, "height": 0.02, "ramp": 0.01},
      {"type": "sine", "at": 500, "amplitude": 0.01, "wavelength": 2, "cycles": 5},
      {"type": "sweep", "at": 600, "length": 100, "amplitude": 0.005, "wavelength": 10, "wavelength_end": 0.5,
       "law": "logarithmic"}]})";
  // The TOML side has been checked against literal values in the test above, so equality here
  // carries those checks over to the JSON reader.
  expectSame(parseRoadDescription(json, DescriptionFormat::Json, "road.json"),
             parseRoadDescription(FULL_TOML, DescriptionFormat::Toml, "road.toml"));
}

TEST(RoadDescriptionKeys, WhatIsNotGivenIsTheGeneratorsDefault) {
  // The smallest description used here: one section with a length and a class. The name "r" would
  // only appear in an error message.
  const RoadDescription d = parseRoadDescription("[[section]]\nlength = 100\nclass = 6\n", DescriptionFormat::Toml, "r");
  const GenerateOptions defaults;
  EXPECT_FALSE(d.seedGiven);  // the tool draws one
  EXPECT_EQ(d.road.tracks, defaults.tracks);
  EXPECT_EQ(d.road.trackSpacing, defaults.trackSpacing);
  EXPECT_EQ(d.road.step, defaults.step);
  EXPECT_EQ(d.road.realizations, 1u);
  EXPECT_EQ(d.road.leadIn, 0.0);
  EXPECT_FALSE(d.road.blend);
  // Taken from a default-constructed RoadDescription, because this default belongs to the
  // description and not to GenerateOptions.
  EXPECT_EQ(d.transition, RoadDescription().transition);
  EXPECT_TRUE(d.events.empty());
}

// Seeds take all 64 bits: JSON as a number, TOML (whose integers stop at
// 2^63 - 1) as a text of digits; either format takes the text.
TEST(RoadDescriptionKeys, SeedsOfAll64Bits) {
  // The values sit where a shortcut would show. 9223372036854775807 is the largest signed 64-bit
  // integer and 18446744073709551615 the largest unsigned one. Doubles are 2048 apart in the upper
  // half of that range, so a seed read by way of a double would change: 12345678901234567890 is no
  // multiple of 2048 and would come back as a neighbour.
  const struct {
    DescriptionFormat format;
    const char* text;
    std::uint64_t seed;
  } cases[] = {
      {DescriptionFormat::Toml, "seed = 9223372036854775807\n[[section]]\nlength = 1\nclass = 6\n",
       9223372036854775807ull},
      {DescriptionFormat::Toml, "seed = \"18446744073709551615\"\n[[section]]\nlength = 1\nclass = 6\n",
       18446744073709551615ull},
      {DescriptionFormat::Json, R"({"seed": 18446744073709551615, "section": [{"length": 1, "class": 6}]})",
       18446744073709551615ull},
      {DescriptionFormat::Json, R"({"seed": "12345678901234567890", "section": [{"length": 1, "class": 6}]})",
       12345678901234567890ull},
      {DescriptionFormat::Toml, "seed = 0\n[[section]]\nlength = 1\nclass = 6\n", 0},
  };
  for (const auto& c : cases) {
    const RoadDescription d = parseRoadDescription(c.text, c.format, "seed");
    // The case with seed 0 needs this check: 0 is a seed like another, and only the flag tells it
    // from a seed that was not given.
    EXPECT_TRUE(d.seedGiven) << c.text;
    EXPECT_EQ(d.road.seed, c.seed) << c.text;
  }
}

// The JSON the library writes is what the files of a composed road record:
// read back, it is the description it was written from, to the bit.
TEST(RoadDescriptionJson, ReadsBackToTheSameDescription) {
  const RoadDescription toml = parseRoadDescription(FULL_TOML, DescriptionFormat::Toml, "road.toml");
  const std::string json = roadDescriptionJson(toml);
  EXPECT_EQ(json.find('\n'), std::string::npos) << "one line";
  const RoadDescription again = parseRoadDescription(json, DescriptionFormat::Json, "recorded");
  expectSame(again, toml);
  // Writing again must give the same text, character for character. This also catches a difference
  // in something the writer records but expectSame does not compare.
  EXPECT_EQ(roadDescriptionJson(again), json);

  // Numbers no short decimal holds, and the extremes of a double.
  RoadDescription d = toml;
  // Above the signed 64-bit range, so the writer and the JSON reader must both treat the seed as
  // unsigned.
  d.road.seed = std::numeric_limits<std::uint64_t>::max();
  d.road.step = 0.1 + 0.2;  // 0.30000000000000004
  // The very next double above 0.7. A writer that rounds to fewer digits would print 0.7 and lose
  // the difference.
  d.road.trackSpacing = std::nextafter(0.7, 1.0);
  // The smallest positive double, a subnormal. A reader that treats underflow as zero or as an
  // error fails here.
  d.transition = 5e-324;
  d.sections[0].length = 1.0 / 3.0;
  // 2.0000000000000004 is the next double above 2, and 1.7976931348623157e308 is the largest
  // finite double: one more rounding upwards in the text would read back as infinity.
  d.sections[3].spectrum.roadClass = explicitClass(2.0000000000000004, 1.7976931348623157e308);
  d.sections[3].spectrum.roadClass.weAbove = 2.9999999999999996;
  // The smallest normal double in magnitude, with a minus sign: the edge just above the
  // subnormals.
  d.events[0].centre = -2.2250738585072014e-308;
  d.events[5].at = 123456789.12345679;
  d.events[1].centre = -0.0;  // JSON's "-0" is the integer 0: its sign would be lost
  d.events[2].at = 18446744073709551616.0;  // 2^64, beyond the integers JSON readers hold
  // A whole number beyond 2^53, where doubles are 256 apart: the literal stands for
  // -1234567890123456768. Whatever digits are written, they must lead back to that same double.
  d.events[3].at = -1234567890123456700.0;
  const std::string exact = roadDescriptionJson(d);
  const RoadDescription read = parseRoadDescription(exact, DescriptionFormat::Json, "recorded");
  expectSame(read, d);
  // expectSame cannot see this, because -0.0 == 0.0 is true; only the sign bit shows that the
  // minus survived.
  EXPECT_TRUE(std::signbit(read.events[1].centre));
  EXPECT_EQ(roadDescriptionJson(read), exact);
  // Shortest forms: nothing longer than the figure needs.
  EXPECT_NE(exact.find("\"step\":0.30000000000000004"), std::string::npos) << exact;
  EXPECT_NE(exact.find("\"transition\":5e-324"), std::string::npos) << exact;
  // The comma is part of the search so that the figure must end there: "4.0" or "40" would not
  // match.
  EXPECT_NE(exact.find("\"tracks\":4,"), std::string::npos) << exact;
  EXPECT_NE(exact.find("\"depth\":0.05,"), std::string::npos) << exact;

  // A description without a seed of its own stays one.
  RoadDescription unseeded = parseRoadDescription("[[section]]\nlength = 10\nclass = 6\n", DescriptionFormat::Toml, "r");
  const std::string written = roadDescriptionJson(unseeded);
  // The key has to be absent altogether. Writing a seed of 0 instead would read back with
  // seedGiven true and turn an open seed into a fixed one.
  EXPECT_EQ(written.find("seed"), std::string::npos) << written;
  expectSame(parseRoadDescription(written, DescriptionFormat::Json, "recorded"), unseeded);
}

TEST(RoadDescriptionJson, AClassChangedFromItsNamesLevelIsWrittenByItsCoefficients) {
  RoadDescription d = parseRoadDescription("seed = 1\n[[section]]\nlength = 10\nclass = 6\n[[section]]\nlength = 10\n"
                                           "iso8608 = \"B\"\n",
                                           DescriptionFormat::Toml, "r");
  // A class drawn or fitted: the catalogue code or the letter would name
  // another level.
  d.sections[0].spectrum.roadClass.gwm0 *= 1.5;
  // The letter B still names the undisturbed level, so a writer that put down "iso8608": "B" would
  // bring back a gwm0 too large by a factor of 1/0.75.
  d.sections[1].spectrum.roadClass.gwm0 *= 0.75;
  const RoadDescription again = parseRoadDescription(roadDescriptionJson(d), DescriptionFormat::Json, "recorded");
  for (std::size_t i = 0; i < 2; ++i) {
    // Written as class 6, the first section would return without its factor of 1.5; equality shows
    // that the coefficient itself was recorded.
    EXPECT_EQ(again.sections[i].spectrum.roadClass.gwm0, d.sections[i].spectrum.roadClass.gwm0);
    EXPECT_EQ(again.sections[i].spectrum.roadClass.we, d.sections[i].spectrum.roadClass.we);
    // The price of writing coefficients: the catalogue code does not come back, and the class
    // reads as an explicit one with code 0.
    EXPECT_EQ(again.sections[i].spectrum.roadClass.code, 0);
  }
}

// Every refusal names the file, the line and the key.
TEST(RoadDescriptionKeys, MistakesAreRefusedWithTheFileTheLineAndTheKey) {
  const auto T = DescriptionFormat::Toml;
  const auto J = DescriptionFormat::Json;
  const std::string ok = "[[section]]\nlength = 100\nclass = 6\n";
  // A wrong value or unknown key is expected at its own line, a missing key at the line where its
  // table begins: a section without 'length' is reported at its [[section]] header. Some texts
  // hold two mistakes and so fix which is reported first: an unknown key comes before a missing
  // size, and a missing 'at' before a missing 'depth'.
  const struct {
    DescriptionFormat format;
    // std::string and not const char*, because many of the texts are joined at run time, the
    // deeply nested ones from 100000 brackets each way.
    std::string text;
    // Where no line number is expected, the text is either all on one line or the case simply
    // leaves the position unchecked.
    std::string expected;  // a part of the message, after "road:"
  } cases[] = {
      {T, "tracks = 2\nlenght = 3\n" + ok, "road:2: unknown key 'lenght'"},
      {T, ok + "lenght = 3\n", "road:4: section 1: unknown key 'lenght'"},
      {T, "tracks = \"2\"\n" + ok, "road:1: 'tracks' is a whole number, not a text"},
      {T, "tracks = 2.5\n" + ok, "road:1: 'tracks' is a whole number, not a number"},
      {T, "tracks = 0\n" + ok, "road:1: 'tracks' is a whole number from 1"},
      {T, "realizations = -1\n" + ok, "road:1: 'realizations' is a whole number from 1"},
      {T, "step = -0.1\n" + ok, "road:1: 'step' is positive [m], not -0.1"},
      {T, "step = nan\n" + ok, "road:1: 'step' is a finite number"},
      {T, "step = inf\n" + ok, "road:1: 'step' is a finite number"},
      {T, "seed = -3\n" + ok, "road:1: 'seed' is a whole number from 0"},
      {T, "seed = \"12x\"\n" + ok, "'seed' is a whole number from 0 to 18446744073709551615"},
      {T, "seed = \"18446744073709551616\"\n" + ok, "'seed' is a whole number"},
      {T, "blend = 3\n" + ok, "road:1: 'blend' needs 'lead_in'"},
      {T, "seed = 1\n", "road: no section"},
      {T, "tracks = 1\nsection = 3\n", "road:2: 'section' is an array of tables, not a whole number"},
      {T, "section = [1, 2]\n", "'section' is an array of tables, not of a whole number"},
      {T, "[[section]]\nclass = 6\n", "road:1: section 1: no 'length'"},
      {T, "[[section]]\nlength = 0\nclass = 6\n", "road:2: section 1: 'length' is positive [m], not 0"},
      {T, "[[section]]\nlength = 10\n", "road:1: section 1: name the road class: 'class' CODE"},
      {T, ok + "[[section]]\nlength = 10\nclass = 6\niso8608 = \"C\"\n",
       "road:4: section 2: 'class' and 'iso8608' both name the road class"},
      {T, "[[section]]\nlength = 10\nclass = 77\n", "section 1: there is no road class code 77"},
      {T, "[[section]]\nlength = 10\niso8608 = \"CC\"\n", "section 1: 'iso8608' takes one letter, A to H, not 'CC'"},
      {T, "[[section]]\nlength = 10\nwe = 2\n", "section 1: 'we' needs a level as well"},
      // A GWM0 no file could record (JSON has no infinity).
      {T, "[[section]]\nlength = 10\nlevel = 1e-4\nwe = -2000\n",
       "road:1: section 1: 'level' and 'we' give a GWM0 beyond any number's range"},
      // Whatever a message quotes of the file is shown printable.
      {J, "{\"section\": [{\"length\": 1, \"class\": 6, \"a\\u0007b\": 1}]}", "unknown key 'a\\x07b'"},
      {T, "[[section]]\nlength = 10\nclass = 6\nclass_level = \"random\"\n",
       "road:4: section 1: 'class_level' needs an ISO 8608 class ('iso8608')"},
      {T, "[[section]]\nlength = 10\niso8608 = \"C\"\nclass_level = \"max\"\n",
       "road:4: section 1: 'class_level' is one of mean, random, not 'max'"},
      {T, "[[section]]\nlength = 10\nclass = 6\ntarget_iri = 2\ntarget_rms = 0.01\n",
       "section 1: give either 'target_iri' or 'target_rms', not both"},
      {T, "[[section]]\nlength = 10\nclass = 6\ntarget_iri_of = \"each\"\n",
       "road:4: section 1: 'target_iri_of' needs 'target_iri'"},
      {T, "[[section]]\nlength = 10\nclass = 6\nband = [0.1]\n",
       "road:4: section 1: 'band' is two wavelengths [WL, WU] in metres, 0 < WL < WU, not an array of 1"},
      {T, "[[section]]\nlength = 10\nclass = 6\nband = [10, 1]\n", "'band' is two wavelengths [WL, WU] in metres, 0 < WL < WU, not [10, 1]"},
      {T, "[[section]]\nlength = 10\nclass = 6\nband = [\"a\", 1]\n", "road:4: section 1: 'band' is a number, not a text"},
      {T, "[[section]]\nlength = 10\nclass = 6\nwhen = 1979-05-27\n", "unknown key 'when'"},
      {T, "[[section]]\nlength = 10\nclass = 6\ntyre = 1979-05-27\n", "road:4: section 1: 'tyre' is a number, not a date"},
      {T, ok + "[[event]]\nat = 3\n", "road:4: event 1: no 'type'"},
      {T, ok + "[[event]]\ntype = \"crater\"\nat = 3\n", "road:5: event 1: 'type' is one of pothole, hump, joint"},
      {T, ok + "[[event]]\ntype = \"pothole\"\nlength = 3\n", "road:4: event 1 (pothole): no 'at'"},
      // An event's size is given, not taken as 0.
      {T, ok + "[[event]]\ntype = \"sine\"\nat = 1\namplitude = 0.01\n",
       "road:4: event 1 (sine): no 'wavelength': a sine gives amplitude, wavelength"},
      {T, ok + "[[event]]\ntype = \"pothole\"\nat = 1\nlength = 0.5\n",
       "road:4: event 1 (pothole): no 'depth': a pothole gives length, depth"},
      {T, ok + "[[event]]\ntype = \"sweep\"\nat = 1\nlength = 5\namplitude = 0.01\nwavelength = 2\n",
       "event 1 (sweep): no 'wavelength_end': a sweep gives length, amplitude, wavelength, wavelength_end"},
      {T, ok + "[[event]]\ntype = \"step\"\nat = 1\nramp = 0.5\n", "event 1 (step): no 'height'"},
      {T, ok + "[[event]]\ntype = \"pothole\"\nat = 3\namplitude = 0.1\n",
       "road:7: event 1 (pothole): unknown key 'amplitude' (a pothole's keys are type, at, centre, width, length, "
       "depth, shape, ramp)"},
      {T, ok + "[[event]]\ntype = \"pothole\"\nat = 3\nlength = 1\ndepth = 0.1\nshape = \"circular\"\n",
       "road:9: event 1 (pothole): 'shape' is one of vertical, bevelled, rounded, not 'circular'"},
      {T, ok + "[[event]]\ntype = \"hump\"\nat = 3\nlength = 3\nheight = 0.1\nshape = \"rounded\"\n",
       "'shape' is one of circular, flat-top, sinusoidal, not 'rounded'"},
      {T, ok + "[[event]]\ntype = \"sweep\"\nat = 3\nlength = 5\namplitude = 0.01\nwavelength = 2\n"
          "wavelength_end = 1\nlaw = \"cubic\"\n", "'law' is one of linear, logarithmic"},
      {T, ok + "[[event]]\ntype = \"sine\"\nat = 3\namplitude = 0.01\nwavelength = 2\nwidth = 0\n",
       "road:9: event 1 (sine): 'width' is positive [m]"},
      {T, ok + "[[event]]\ntype = \"step\"\nat = 3\nlength = 1\n", "event 1 (step): unknown key 'length'"},
      {T, "event = {type = \"step\", at = 3}\n" + ok, "road:1: 'event' is an array of tables, not a table"},
      // The formats' own refusals, with their lines.
      {T, "tracks = 2\nstep = \n" + ok, "road:2: not TOML: "},
      {T, "tracks = 2\ntracks = 3\n" + ok, "road:2: not TOML: "},
      {J, "{\n\"tracks\": 2,\n\"tracks\": 3}", "road:3: the key 'tracks' is given twice in one object"},
      {J, "{\n\"tracks\": 2,\n\"step\": }", "road:3: not JSON: "},
      {J, "{\"section\": [{\"length\": 1, \"class\": 6}]}\n{}", "not JSON: "},
      {J, "[1, 2]", "road: a road description is a table of keys, not an array"},
      {J, "{\"seed\": null, \"section\": [{\"length\": 1, \"class\": 6}]}", "road: 'seed' is a whole number"},
      {J, "{\"tracks\": true, \"section\": [{\"length\": 1, \"class\": 6}]}", "road: 'tracks' is a whole number, not true"},
      {J, "{\n \"section\": [\n  {\"length\": 1,\n   \"class\": 6,\n   \"tyre\": -1}]}",
       "road:5: section 1: 'tyre' is 0 or more [m], not -1"},
      {J, "{\n \"section\": [{\"length\": 1, \"class\": 6}],\n \"event\": [{\"type\": \"hump\",\n \"at\": 1,\n \"lenght\": 2}]}",
       "road:5: event 1 (hump): unknown key 'lenght'"},
      // Nesting that deep is no description; refused before it costs stack.
      {J, std::string(100000, '[') + std::string(100000, ']'), "nested deeper than a road description's"},
      {T, "a = " + std::string(40, '[') + std::string(40, ']') + "\n", "nested deeper than a road description's"},
  };
  for (const auto& c : cases) {
    try {
      // The result is dropped, as only the exception matters. Just Error is caught below; an
      // exception of another type leaves the loop and fails the whole test.
      parseRoadDescription(c.text, c.format, "road");
      // Records the failure and goes on, so one run shows each text that was wrongly accepted, not
      // just the first.
      ADD_FAILURE() << "taken: " << c.text;
    } catch (const Error& e) {
      // A mistake in a text handed over directly is an invalid argument. The same kind of mistake
      // met through readRoadDescription is expected to have the kind File, as fileError below
      // checks.
      EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument);
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
          << "message: " << e.what() << "\nexpected: " << c.expected;
    }
  }
}

TEST(RoadDescriptionKeys, AOneLineTextNamesNoLine) {
  try {
    parseRoadDescription(R"({"section": [{"length": 1, "class": 6, "tyre": -1}]})", DescriptionFormat::Json, "road");
    FAIL();
  } catch (const Error& e) {
    // The whole message is compared, not a part of it, since a stray ":1" after the name would
    // slip past a search for the rest.
    EXPECT_EQ(std::string(e.what()), "road: section 1: 'tyre' is 0 or more [m], not -1");
  }
}

// ------------------------------------------------------------ files

class RoadDescriptionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array and not a pointer to a literal, because mkdtemp replaces the six X's in
    // place. Each test gets a directory of its own, so tests running at the same time cannot
    // disturb each other's files.
    char dir[] = "/tmp/road_description_XXXXXX";
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to write with
    // an empty dir_.
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  // Removes the directory with whatever is in it, the named pipe and the large file included, so
  // the tests need no cleanup of their own.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Returns the full path so that a call can stand directly inside readRoadDescription. The
  // extension in the name matters, because the reader chooses the format by it.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file. A named stream would still be open at the return, and the text might not be
    // on disk when it is read.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Gives the message of the refusal for the caller to search. If the file is read after all, it
  // records a failure and returns an empty text, in which the caller's search finds nothing
  // either.
  std::string fileError(const std::string& path) {
    try {
      readRoadDescription(path);
    } catch (const Error& e) {
      // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
      // function that returns a string.
      EXPECT_EQ(e.kind(), Error::Kind::File) << e.what();
      return e.what();
    }
    ADD_FAILURE() << "read: " << path;
    return {};
  }
  // Empty until SetUp has made the directory, and held without a closing slash, which is why write
  // and the tests add one.
  std::string dir_;
};

TEST_F(RoadDescriptionFile, ItsFormatByItsExtension) {
  // The extension is in capitals to show that its case does not matter; the file with ".json"
  // below is in the usual small letters.
  const RoadDescription toml = readRoadDescription(write("road.TOML", FULL_TOML));
  const std::string json = roadDescriptionJson(toml);
  expectSame(readRoadDescription(write("road.json", json)), toml);
  // A provenance sidecar's JSON gives the description it records.
  const RoadDescription sidecar =
      readRoadDescription(write("roads.wyn.json", "{\n  \"tool\": \"niwelak-tool\",\n  \"road_description\": " +
                                                      std::string(R"(")") + "{\\\"section\\\":[{\\\"length\\\":10,"
                                                      "\\\"class\\\":6}]}" + "\"\n}\n"));
  // In the sidecar the description is a text inside the outer JSON, with its quotes escaped, so it
  // takes two readings: the outer object first, then the string under "road_description". The size
  // is asserted before the first section is used.
  ASSERT_EQ(sidecar.sections.size(), 1u);
  EXPECT_EQ(sidecar.sections[0].spectrum.roadClass.code, 6);
  // Messages name the file.
  const std::string bad = write("bad.toml", "tracks = 2\nnope = 1\n");
  try {
    readRoadDescription(bad);
    FAIL();
  } catch (const Error& e) {
    // rfind with position 0 tries only the start of the text, so the result is 0 exactly when the
    // message begins with the full path, the line and the complaint.
    EXPECT_EQ(std::string(e.what()).rfind(bad + ":2: unknown key 'nope'", 0), 0u) << e.what();
  }
}

TEST_F(RoadDescriptionFile, WhatIsNoDescriptionIsRefusedClearly) {
  EXPECT_NE(fileError(dir_ + "/absent.toml").find("cannot open it"), std::string::npos);
  // The path of the directory itself: it exists, so the complaint is about what it is and not that
  // it is absent.
  EXPECT_NE(fileError(dir_).find("not a regular file"), std::string::npos);
  const std::string fifo = dir_ + "/fifo.toml";
  // Opening a pipe to read waits until some process opens it to write, and none does here. A
  // reader that opened it before checking its type would hang this test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(fileError(fifo).find("not a regular file"), std::string::npos);  // and is never opened, so never waits
  // A file far larger than any description, sparse so it costs no disk.
  const std::string large = write("large.toml", "");
  // Lengthens the empty file to 17 MiB, 17 << 20 = 17825792 bytes, without writing data. truncate
  // does not create files, so write has to come first. The contents would read as zero bytes, so a
  // message about size shows that the length was judged and not the contents.
  ASSERT_EQ(truncate(large.c_str(), 17 << 20), 0);
  EXPECT_NE(fileError(large).find("more than a road description's"), std::string::npos);
  // A file of heights that records no description, and a file of nothing.
  EXPECT_NE(fileError(write("road.csv", "x_m,track1_m\n0,0.001\n0.1,0.002\n0.2,0.0\n")).find("records no road description"),
            std::string::npos);
  // Valid JSON that lacks the key. The message names the key as it is spelled in the file, with an
  // underscore, where the one for the CSV file speaks of a "road description".
  EXPECT_NE(fileError(write("sidecar.json", "{\"tool\": \"niwelak-tool\"}")).find("records no road_description"),
            std::string::npos);
}

}  // namespace
}  // namespace niwelak
