#pragma once
// The tool's files carry their provenance: comment lines after a CSV
// header, records of an OpenCRG comment block, a wyn file's sidecar.
// Tests that compare the data of two runs take out what differs between
// two command lines, or the comments altogether.
#include <sstream>
#include <string>
#include <vector>

namespace niwelak::internal::testing {

// Every line but the CSV comment lines ("#" first).
inline std::string withoutComments(const std::string& csv) {
  std::istringstream in(csv);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '#') continue;
    out += line + "\n";
  }
  return out;
}

// The text without the record of the command line: the CSV line
// "# command: ...", the OpenCRG record "command: ..." and the records
// "  + ..." that continue it, the sidecar member "command".
inline std::string withoutCommandLine(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  bool continued = false;
  for (std::string line; std::getline(in, line);) {
    if (continued && line.rfind("  + ", 0) == 0) continue;
    continued = line.rfind("command: ", 0) == 0;
    if (continued || line.rfind("# command: ", 0) == 0 || line.rfind("  \"command\": ", 0) == 0) continue;
    out += line + "\n";
  }
  return out;
}

// The value of every "# key: value" line, by key, in order.
inline std::vector<std::pair<std::string, std::string>> commentFacts(const std::string& csv) {
  std::istringstream in(csv);
  std::vector<std::pair<std::string, std::string>> facts;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# ", 0) != 0) continue;
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    facts.emplace_back(line.substr(2, colon - 2), line.substr(colon + 2));
  }
  return facts;
}

inline std::string commentFact(const std::string& csv, const std::string& key) {
  for (const auto& [k, v] : commentFacts(csv)) {
    if (k == key) return v;
  }
  return "(absent)";
}

}  // namespace niwelak::internal::testing
