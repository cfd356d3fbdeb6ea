// Road surface files as a reader takes them: every long section where the
// plan puts its track, the reference line given whole, the figures as the
// user gave them, and every height in the fields of its format.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tool/crg_file.h"
#include "tests/library/generate/collected_roads.h"
#include "library/formats/crg_road_writer.h"
#include "library/formats/crg_text.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_generator.h"

namespace niwelak::generate {
namespace {

namespace fs = std::filesystem;
using niwelak::testing::CrgFile;
using niwelak::testing::parseCrg;

class CrgOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("niwelak_crg_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string written(const GenerateOptions& o, OutputFormat format) {
    const fs::path path = dir_ / "road.crg";
    const GenerateOutcome outcome = generateRoads(o, format, path);
    EXPECT_EQ(outcome.status, GenerateOutcome::Status::Done) << outcome.message;
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
};

struct LayoutCase {
  int tracks;
  double spacing;
  const char* spacingText;  // as the user types it
  double step;
  const char* stepText;
};

// Enough for the cases where the layout went wrong: one track, two tracks
// 1.5 m apart, three 0.7 m apart, eight and ten (more than a record holds).
const LayoutCase LAYOUTS[] = {
    {1, 0.7, "0.7", 0.1, "0.1"},   {2, 1.5, "1.5", 0.1, "0.1"},    {3, 0.7, "0.7", 0.1, "0.1"},
    {3, 0.35, "0.35", 0.05, "0.05"}, {8, 0.25, "0.25", 0.2, "0.2"}, {10, 0.3, "0.3", 0.1, "0.1"},
};

// A reader places long section k at V_RIGHT + k V_INCREMENT; the tracks
// must stand there, at the plan's lateral positions, and the two limits
// must be the outermost sections.
TEST_F(CrgOutput, LongSectionsStandWhereThePlanPutsTheTracks) {
  for (const OutputFormat format : {OutputFormat::Crg, OutputFormat::CrgDouble}) {
    for (const LayoutCase& c : LAYOUTS) {
      GenerateOptions o;
      o.roadClass = *catalogueClass(17);
      o.points = 64;
      o.tracks = c.tracks;
      o.trackSpacing = c.spacing;
      o.step = c.step;
      o.seed = 7;
      const std::string label = std::to_string(c.tracks) + " tracks " + c.spacingText + " m apart, " +
                                (format == OutputFormat::Crg ? "LRFI" : "LDFI");
      const CrgFile f = parseCrg(written(o, format));
      const GenerationPlan plan = testing::planOrDie(o);
      const auto expected = testing::generateAll(o);

      EXPECT_EQ(f.format, format == OutputFormat::Crg ? "LRFI" : "LDFI") << label;
      // One track keeps a second section of missing values beside it.
      const int sections = std::max(2, c.tracks);
      ASSERT_EQ(f.sections(), sections) << label;
      const auto text = [&f](const char* key) { return f.has(key) ? f.keys.at(key) : "(none)"; };
      EXPECT_EQ(text("LONG_SECTION_V_INCREMENT"), c.spacingText) << label;
      EXPECT_EQ(text("REFERENCE_LINE_INCREMENT"), c.stepText) << label;
      for (int k = 0; k < c.tracks; ++k) {
        EXPECT_NEAR(f.sectionV(k), plan.lateralPosition(k), 1e-12) << label << ", section " << k + 1;
      }
      if (c.tracks == 1) {
        EXPECT_NEAR(f.sectionV(1), c.spacing, 1e-12) << label;
      }
      EXPECT_NEAR(f.number("LONG_SECTION_V_RIGHT"), f.sectionV(0), 1e-12) << label;
      EXPECT_NEAR(f.number("LONG_SECTION_V_LEFT"), f.sectionV(sections - 1), 1e-12) << label;
      niwelak::testing::expectCompleteReferenceLine(f, plan.synthesizedPoints, c.step);

      // Every height in its field, to the decimals the width holds: eight
      // or seven in ten characters, the double's own digits in twenty.
      const double tolerance = format == OutputFormat::Crg ? 5e-8 : 1e-15;
      ASSERT_EQ(f.crossSections(), plan.synthesizedPoints) << label;
      ASSERT_EQ(f.data.size(), plan.synthesizedPoints * f.recordsPerCrossSection()) << label;
      for (std::size_t n = 0; n < plan.synthesizedPoints; ++n) {
        for (int k = 0; k < sections; ++k) {
          const std::string field = f.field(n, k);
          ASSERT_EQ(field.size(), static_cast<std::size_t>(f.width())) << label;
          if (k < c.tracks) {
            EXPECT_NEAR(std::stod(field), expected.tracks[0][static_cast<std::size_t>(k)][n], tolerance)
                << label << ", point " << n << ", section " << k + 1;
          } else {
            EXPECT_NE(field.find("*missing*"), std::string::npos) << label << ": " << field;
          }
        }
      }
      for (const std::string& record : f.header) EXPECT_LE(record.size(), 72u) << record;
      for (const std::string& record : f.data) EXPECT_LE(record.size(), 80u) << record;
    }
  }
}

TEST_F(CrgOutput, OneTrackSaysWhatItsSecondSectionIs) {
  GenerateOptions o;
  o.roadClass = *catalogueClass(17);
  o.points = 64;
  o.tracks = 1;
  o.seed = 3;
  const CrgFile f = parseCrg(written(o, OutputFormat::Crg));
  std::string comment;
  for (const std::string& record : f.header) {
    if (record == "$") break;
    comment += record + "\n";
  }
  EXPECT_NE(comment.find("all missing values"), std::string::npos) << comment;
}

TEST(CrgText, RealsFillTheirFieldWithAsManyDecimalsAsFit) {
  const struct {
    double value;
    int width;
    const char* text;
  } cases[] = {
      {0.0, 10, "0.00000000"},
      {0.0123456789, 10, "0.01234568"},
      {-0.0123456789, 10, "-0.0123457"},
      {1.5, 10, "1.50000000"},
      {-123.25, 10, "-123.25000"},
      {1234567890.0, 10, "1234567890"},
      {-12345678901.0, 10, "-1.235E+10"},
      {0.0123456789, 20, "0.012345678900000000"},
      {-0.5, 20, "-0.50000000000000000"},
      {-12345678901234567890.0, 20, "-1.2345678901235E+19"},
      {std::nan(""), 10, " *missing*"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crgReal(c.value, c.width), c.text) << c.value;
  }
  EXPECT_EQ(crgMissing(20), "           *missing*");
}

// Numbers typed read back as typed; numbers computed from them lose their
// binary tail.
TEST(CrgText, FiguresStandAsTheUserGaveThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"},   {0.7, "0.7"},     {1023 * 0.1, "102.3"}, {-3.5 * 0.7, "-2.45"},
               {0.0, "0.0"},   {-0.0, "0.0"},    {1e-5, "1e-05"},       {0.1234567890123, "0.1234567890123"},
               {2.5e6, "2500000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(crgFigure(c.value), c.text);
  }
}

TEST_F(CrgOutput, RefusesWhatTheFormatCannotHold) {
  const auto road = [](int tracks, std::uint64_t realizations, double spacing) {
    GenerateOptions o;
    o.roadClass = *catalogueClass(17);
    o.points = 64;
    o.tracks = tracks;
    o.realizations = realizations;
    o.trackSpacing = spacing;
    return o;
  };
  const struct {
    const char* name;
    GenerateOptions options;
  } cases[] = {
      {"two realizations", road(2, 2, 0.7)},
      {"tracks in one place", road(2, 1, 0.0)},
      {"one track, no distance to its neighbour", road(1, 1, 0.0)},
  };
  for (const auto& c : cases) {
    for (const OutputFormat format : {OutputFormat::Crg, OutputFormat::CrgDouble}) {
      const GenerateOutcome outcome = generateRoads(c.options, format, dir_ / "road.crg");
      EXPECT_EQ(outcome.status, GenerateOutcome::Status::InvalidOptions) << c.name;
      EXPECT_FALSE(outcome.message.empty()) << c.name;
    }
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace niwelak::generate
