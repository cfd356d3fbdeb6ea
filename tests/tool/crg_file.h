#pragma once
// An OpenCRG text file taken apart as a reader takes it: the header keys,
// the lateral position of every long section derived from them the way the
// reference reader does (V_RIGHT plus k times V_INCREMENT, with 0.01 m when
// the increment is not given), and the fixed-width fields of the data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace niwelak::testing {

struct CrgFile {
  std::vector<std::string> header;           // every record before the data
  std::map<std::string, std::string> keys;   // $ROAD_CRG, values as written
  std::string format;                        // "LRFI" or "LDFI"
  std::vector<std::string> definitions;      // the D: records
  std::vector<std::string> data;             // the records after the line of $

  bool has(const std::string& key) const { return keys.count(key) != 0; }
  double number(const std::string& key) const {
    const auto at = keys.find(key);
    return at == keys.end() ? std::nan("") : std::stod(at->second);
  }
  int sections() const { return static_cast<int>(definitions.size()); }
  int width() const { return format == "LDFI" ? 20 : 10; }

  // The reader's own fallback when the increment is missing.
  double vIncrement() const { return has("LONG_SECTION_V_INCREMENT") ? number("LONG_SECTION_V_INCREMENT") : 0.01; }
  double sectionV(int k) const { return number("LONG_SECTION_V_RIGHT") + k * vIncrement(); }

  std::size_t recordsPerCrossSection() const {
    const std::size_t perRecord = 80 / static_cast<std::size_t>(width());
    return (static_cast<std::size_t>(sections()) + perRecord - 1) / perRecord;
  }
  std::size_t crossSections() const { return data.size() / recordsPerCrossSection(); }
  // Field of long section k (0-based) in cross section n, as written.
  std::string field(std::size_t n, int k) const {
    const std::size_t perRecord = 80 / static_cast<std::size_t>(width());
    const std::string& record = data[n * recordsPerCrossSection() + static_cast<std::size_t>(k) / perRecord];
    const std::size_t at = (static_cast<std::size_t>(k) % perRecord) * static_cast<std::size_t>(width());
    return at < record.size() ? record.substr(at, static_cast<std::size_t>(width())) : std::string();
  }
};

inline CrgFile parseCrg(const std::string& text) {
  CrgFile f;
  std::istringstream in(text);
  std::string line, block;
  bool inData = false;
  while (std::getline(in, line)) {
    if (inData) {
      f.data.push_back(line);
      continue;
    }
    f.header.push_back(line);
    if (line.size() >= 4 && line.find_first_not_of('$') == std::string::npos) {
      inData = true;
    } else if (!line.empty() && line[0] == '$') {
      block = line;
    } else if (block == "$ROAD_CRG") {
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      key.erase(key.find_last_not_of(' ') + 1);
      value.erase(0, value.find_first_not_of(' '));
      f.keys[key] = value;
    } else if (block == "$KD_Definition") {
      if (line.rfind("#:", 0) == 0) f.format = line.substr(2);
      if (line.rfind("D:", 0) == 0) f.definitions.push_back(line);
    }
  }
  return f;
}

// A reference line given whole: start and end in u, x and y, heading 0,
// and the end where `points` cross sections `step` apart put it, so that a
// reader has nothing to compute and nothing to warn about.
inline void expectCompleteReferenceLine(const CrgFile& f, std::size_t points, double step) {
  for (const char* key : {"REFERENCE_LINE_START_U", "REFERENCE_LINE_END_U", "REFERENCE_LINE_INCREMENT",
                          "REFERENCE_LINE_START_X", "REFERENCE_LINE_START_Y", "REFERENCE_LINE_END_X",
                          "REFERENCE_LINE_END_Y", "REFERENCE_LINE_START_PHI", "REFERENCE_LINE_END_PHI"}) {
    EXPECT_TRUE(f.has(key)) << "no " << key;
  }
  const double length = static_cast<double>(points - 1) * step;
  EXPECT_EQ(f.number("REFERENCE_LINE_INCREMENT"), step);
  EXPECT_NEAR(f.number("REFERENCE_LINE_END_U") - f.number("REFERENCE_LINE_START_U"), length, 1e-9 * length);
  EXPECT_NEAR(f.number("REFERENCE_LINE_END_X") - f.number("REFERENCE_LINE_START_X"), length, 1e-9 * length);
  EXPECT_EQ(f.number("REFERENCE_LINE_END_Y"), f.number("REFERENCE_LINE_START_Y"));
  EXPECT_EQ(f.number("REFERENCE_LINE_START_PHI"), 0.0);
  EXPECT_EQ(f.number("REFERENCE_LINE_END_PHI"), 0.0);
}

}  // namespace niwelak::testing
