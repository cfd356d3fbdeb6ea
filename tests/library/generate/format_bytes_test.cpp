// Every format holds the synthesised heights exactly as its layout says,
// and the same bytes whatever the number of threads: the text formats
// format on several threads, the heights themselves are synthesised on
// several, and neither may change a bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/library/generate/collected_roads.h"
#include "library/generate/road_class_selection.h"
#include "library/formats/csv_road_writer.h"
#include "library/formats/npy_road_writer.h"
#include "library/formats/wyn_road_writer.h"
#include "library/generate/road_generator.h"
#include "library/generate/road_synthesizer.h"

namespace niwelak::generate {
namespace {

namespace fs = std::filesystem;

class FormatBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("niwelak_bytes_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string written(const GenerateOptions& o, OutputFormat format) {
    const fs::path path = dir_ / "road";
    const GenerateOutcome outcome = generateRoads(o, format, path);
    EXPECT_EQ(outcome.status, GenerateOutcome::Status::Done) << outcome.message;
    std::string bytes(fs::file_size(path), '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fs::remove(path);
    return bytes;
  }

  fs::path dir_;
};

GenerateOptions longRoad(std::uint64_t points, int tracks, std::uint64_t realizations = 1) {
  GenerateOptions o;
  o.roadClass = *catalogueClass(6);
  o.points = points;
  o.tracks = tracks;
  o.realizations = realizations;
  o.tyreHalfLength = 0.1;
  o.seed = 20260101;
  return o;
}

struct FormatCase {
  const char* name;
  OutputFormat format;
};
const FormatCase FORMATS[] = {
    {"csv", OutputFormat::Csv},           {"crg", OutputFormat::Crg},
    {"crg double", OutputFormat::CrgDouble}, {"crg binary", OutputFormat::CrgBinary},
    {"crg binary double", OutputFormat::CrgBinaryDouble}, {"npy", OutputFormat::Npy},
    {"wyn", OutputFormat::Wyn},           {"erd", OutputFormat::Erd},
};

// Long enough that every format but wyn cuts it into several pieces and the
// synthesis works on it with several threads (wyn, whose pieces are 8192
// lines, into four); three tracks, so that the threads do not divide them
// evenly.  Several realizations go to the workers side by side.
TEST_F(FormatBytes, TheSameBytesForAnyNumberOfThreads) {
  for (const FormatCase& f : FORMATS) {
    for (const std::uint64_t realizations : {std::uint64_t{1}, std::uint64_t{3}}) {
      const bool oneRoad = f.format != OutputFormat::Csv && f.format != OutputFormat::Npy &&
                           f.format != OutputFormat::Wyn;
      if (realizations > 1 && oneRoad) continue;  // a road surface file, or an ERD file, holds one road
      const std::uint64_t points = realizations > 1 ? 2048 : f.format == OutputFormat::Wyn ? 16384 : 70000;
      GenerateOptions o = longRoad(points, 3, realizations);
      std::string reference;
      for (const unsigned jobs : {1u, 2u, 3u, 8u, 15u}) {
        o.jobs = jobs;
        const std::string bytes = written(o, f.format);
        if (jobs == 1) {
          reference = bytes;
          ASSERT_GT(reference.size(), 3 * realizations * points * 4) << f.name;
        } else {
          EXPECT_TRUE(bytes == reference) << f.name << ", " << realizations << " realizations, --jobs " << jobs;
        }
      }
    }
  }
}

// The bytes of a run written the slow way: each realization synthesised
// on one thread and handed whole to the format's writer, in order.
std::string writtenOneByOne(const GenerateOptions& given, OutputFormat format, const fs::path& path) {
  GenerateOptions o = given;
  o.jobs = 1;
  const GenerationPlan plan = testing::planOrDie(o);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  EXPECT_NE(out, nullptr);
  {
    std::unique_ptr<RoadWriter> writer;
    switch (format) {
      case OutputFormat::Csv: writer = std::make_unique<CsvRoadWriter>(out, roadLayout(plan)); break;
      case OutputFormat::Npy: writer = std::make_unique<NpyRoadWriter>(out, roadLayout(plan)); break;
      default: writer = std::make_unique<WynRoadWriter>(out, plan); break;
    }
    PlanSink sink(plan, std::move(writer));
    const RoadSynthesizer synthesizer(plan);
    Realization realization = synthesizer.makeRealization();
    for (std::uint64_t r = 0; r < o.realizations; ++r) {
      synthesizer.synthesize(r, realization, 1);
      EXPECT_EQ(sink.accept(r, realization), "");
    }
  }
  std::fclose(out);
  std::string bytes(fs::file_size(path), '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Many realizations of several pieces each, formatted on the workers
// while others are synthesised, and the pieces of a realization more than
// the slots that hold pieces (two per thread) with few jobs: the bytes are
// those of one realization after another written whole.
TEST_F(FormatBytes, ManyRealizationsOnManyJobsGiveTheBytesOfOneAfterAnother) {
  struct Case {
    const char* name;
    OutputFormat format;
    double leadIn;
  };
  const Case cases[] = {{"csv", OutputFormat::Csv, 0.0},
                        {"csv with a lead-in", OutputFormat::Csv, 40.0},
                        {"npy", OutputFormat::Npy, 0.0},
                        {"npy with a lead-in", OutputFormat::Npy, 40.0},
                        {"wyn", OutputFormat::Wyn, 0.0}};
  for (const Case& c : cases) {
    GenerateOptions o = longRoad(16384, 2, 24);
    o.leadIn = c.leadIn;
    const std::string reference = writtenOneByOne(o, c.format, dir_ / "reference");
    ASSERT_GT(reference.size(), 24u * 2 * 16384 * 8) << c.name;
    for (const unsigned jobs : {2u, 5u, 15u}) {
      o.jobs = jobs;
      EXPECT_TRUE(written(o, c.format) == reference) << c.name << ", --jobs " << jobs;
    }
  }
}

// The synthesis on several threads: bit for bit what one thread computes,
// with the amplitudes kept for all realizations or computed by each.
TEST(ThreadedSynthesis, GivesTheHeightsOfOneThread) {
  for (const std::uint64_t realizations : {std::uint64_t{1}, std::uint64_t{8}}) {
    for (const double sla : {0.0, 0.1}) {
      GenerateOptions o = longRoad(65536 + 4096, 3, realizations);
      o.tyreHalfLength = sla;
      const GenerationPlan plan = testing::planOrDie(o);
      ASSERT_EQ(plan.keepsAmplitudes(), realizations > 1);
      const RoadSynthesizer synthesizer(plan);
      Realization one = synthesizer.makeRealization();
      synthesizer.synthesize(2, one, 1);
      for (const unsigned threads : {2u, 3u, 7u}) {
        Realization many = synthesizer.makeRealization();
        synthesizer.synthesize(2, many, threads);
        for (int t = 0; t < 3; ++t) {
          ASSERT_EQ(std::memcmp(one.track(t).data(), many.track(t).data(), one.points() * sizeof(double)), 0)
              << realizations << " realizations, SLA " << sla << ", " << threads << " threads, track " << t;
        }
      }
    }
  }
}

std::uint64_t bigEndian(const std::string& bytes, std::size_t at, std::size_t size) {
  std::uint64_t bits = 0;
  for (std::size_t b = 0; b < size; ++b) bits = bits << 8 | static_cast<unsigned char>(bytes[at + b]);
  return bits;
}

// The binary data follow the line of $ at once: per cross section every
// long section's value, most significant byte first, the double itself or
// the float nearest it; NaN for the section of missing values, and NaNs to
// the end of the last 80-byte record.
TEST_F(FormatBytes, BinaryCrgHoldsEveryHeightAfterTheHeader) {
  for (const int tracks : {1, 2, 3, 21}) {
    for (const bool single : {true, false}) {
      GenerateOptions o = longRoad(1000, tracks);
      o.leadIn = 3.0;
      const std::string bytes = written(o, single ? OutputFormat::CrgBinary : OutputFormat::CrgBinaryDouble);
      const auto roads = testing::generateAll(o);
      const GenerationPlan plan = testing::planOrDie(o);
      const std::string label = std::to_string(tracks) + (single ? " tracks, KRBI" : " tracks, KDBI");
      EXPECT_NE(bytes.find(single ? "\n#:KRBI\n" : "\n#:KDBI\n"), std::string::npos) << label;
      const std::size_t separator = bytes.find("\n" + std::string(72, '$') + "\n");
      ASSERT_NE(separator, std::string::npos) << label;
      const std::size_t start = separator + 74;
      const std::size_t size = single ? 4 : 8;
      const std::size_t sections = static_cast<std::size_t>(std::max(2, tracks));
      const std::size_t crossSections = plan.leadInPoints + plan.roadPoints;
      const std::size_t data = bytes.size() - start;
      ASSERT_EQ(data % 80, 0u) << label;
      ASSERT_GE(data, crossSections * sections * size) << label;
      ASSERT_LT(data - crossSections * sections * size, 80u) << label;
      for (int t = 0; t < tracks; ++t) {
        const auto& track = roads.tracks[0][static_cast<std::size_t>(t)];
        const std::vector<double> lead = plan.leadIn(track);
        for (std::size_t n = 0; n < crossSections; ++n) {
          const double z = n < lead.size() ? lead[n] : track[n - lead.size()];
          const std::uint64_t bits = bigEndian(bytes, start + (n * sections + static_cast<std::size_t>(t)) * size, size);
          if (single) {
            ASSERT_EQ(bits, std::bit_cast<std::uint32_t>(static_cast<float>(z))) << label << ", n = " << n;
          } else {
            ASSERT_EQ(bits, std::bit_cast<std::uint64_t>(z)) << label << ", n = " << n;
          }
        }
      }
      const auto isNan = [&](std::size_t at) {
        const std::uint64_t bits = bigEndian(bytes, at, size);
        return single ? std::isnan(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))
                      : std::isnan(std::bit_cast<double>(bits));
      };
      if (tracks == 1) {
        for (std::size_t n = 0; n < crossSections; ++n) EXPECT_TRUE(isNan(start + (n * 2 + 1) * size)) << n;
      }
      for (std::size_t at = start + crossSections * sections * size; at < bytes.size(); at += size) {
        EXPECT_TRUE(isNan(at)) << label << ", padding at " << at - start;
      }
    }
  }
}

// numpy's layout: the magic, version 1.0, the header's length, a dict with
// the three keys, the step in a comment, spaces and a line feed to a
// multiple of 64 bytes; then the heights as little-endian doubles,
// realization by realization, track by track.
TEST_F(FormatBytes, NpyHoldsEveryHeightInNumpysLayout) {
  GenerateOptions o = longRoad(4096, 3, 2);
  o.step = 0.05;
  o.leadIn = 2.0;
  const std::string bytes = written(o, OutputFormat::Npy);
  const auto roads = testing::generateAll(o);
  const GenerationPlan plan = testing::planOrDie(o);
  ASSERT_GT(bytes.size(), 10u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
  const std::size_t headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const std::size_t start = 10 + headerLength;
  EXPECT_EQ(start % 64, 0u);
  const std::string header = bytes.substr(10, headerLength);
  const std::size_t points = plan.leadInPoints + plan.roadPoints;
  EXPECT_EQ(header.rfind("{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3, " + std::to_string(points) + "), }",
                         0),
            0u)
      << header;
  EXPECT_NE(header.find("# niwelak-tool road: step_m=0.05 x0_m=-2 lead_in_points=40 periodic=true"),
            std::string::npos)
      << header;
  EXPECT_EQ(header.back(), '\n');
  EXPECT_EQ(header.find('\n'), header.size() - 1);
  ASSERT_EQ(bytes.size() - start, 2 * 3 * points * 8);
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t t = 0; t < 3; ++t) {
      const auto& track = roads.tracks[r][t];
      const std::vector<double> lead = plan.leadIn(track);
      for (std::size_t n = 0; n < points; ++n) {
        const double z = n < lead.size() ? lead[n] : track[n - lead.size()];
        std::uint64_t bits = 0;
        for (int b = 7; b >= 0; --b) {
          bits = bits << 8 | static_cast<unsigned char>(bytes[start + ((r * 3 + t) * points + n) * 8 + static_cast<std::size_t>(b)]);
        }
        ASSERT_EQ(bits, std::bit_cast<std::uint64_t>(z)) << r << ", " << t << ", " << n;
      }
    }
  }
}

// The CSV's numbers: x as the library writes it to 12 digits, every height
// read back to the bit, in the rows of several pieces.
TEST_F(FormatBytes, CsvRowsReadBackToTheBit) {
  GenerateOptions o = longRoad(40000, 2);
  o.step = 0.025;
  o.jobs = 4;
  const std::string text = written(o, OutputFormat::Csv);
  const auto roads = testing::generateAll(o);
  const GenerationPlan plan = testing::planOrDie(o);
  std::size_t at = text.find('\n') + 1;
  while (text.compare(at, 1, "#") == 0) at = text.find('\n', at) + 1;  // what the file says of itself
  for (std::size_t n = 0; n < plan.synthesizedPoints; ++n) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << n;
    const std::string row = text.substr(at, end - at);
    at = end + 1;
    char x[64];
    const std::string expectedX(x, std::to_chars(x, x + sizeof x, static_cast<double>(n) * o.step,
                                                 std::chars_format::general, 12)
                                       .ptr);
    ASSERT_EQ(row.substr(0, row.find(',')), expectedX) << n;
    std::size_t field = row.find(',') + 1;
    for (std::size_t t = 0; t < 2; ++t) {
      const std::size_t comma = row.find(',', field);
      const std::string cell = row.substr(field, comma == std::string::npos ? std::string::npos : comma - field);
      double z = 0;
      std::from_chars(cell.data(), cell.data() + cell.size(), z);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(z), std::bit_cast<std::uint64_t>(roads.tracks[0][t][n])) << n;
      field = comma + 1;
    }
  }
  EXPECT_EQ(at, text.size());
}

}  // namespace
}  // namespace niwelak::generate
