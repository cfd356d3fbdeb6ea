#include "library/formats/provenance_text.h"

#include <algorithm>

#include "library/formats/shell_quoting.h"

namespace niwelak {

using generate::utf8SequenceLength;

std::string provenanceCsvLines(const Provenance& facts) {
  std::string text;
  for (const Fact& f : facts) {
    text += "# " + f.key + ": " + f.value + "\n";
  }
  return text;
}

std::string withProvenanceAfterHeader(std::string csv, const Provenance& facts) {
  const std::size_t end = csv.find('\n');
  const std::size_t at = end == std::string::npos ? csv.size() : end + 1;
  if (end == std::string::npos) csv += '\n';
  csv.insert(std::min(at, csv.size()), provenanceCsvLines(facts));
  return csv;
}

std::vector<std::string> provenanceCrgRecords(const Provenance& facts, std::size_t width) {
  static constexpr std::string_view CONTINUED = "  + ";
  std::vector<std::string> records;
  for (const Fact& f : facts) {
    std::string_view rest = f.value;
    std::string record = f.key + ":";
    if (!rest.empty()) record += ' ';
    for (;;) {
      // As much of the value as fits, not splitting a UTF-8 sequence, and
      // up to a blank where there is one to break after.
      std::size_t take = 0;
      while (take < rest.size()) {
        const std::size_t n = std::max<std::size_t>(1, utf8SequenceLength(rest, take));
        if (record.size() + take + n > width) break;
        take += n;
      }
      if (take < rest.size()) {
        const std::size_t blank = rest.substr(0, take).rfind(' ');
        if (blank != std::string_view::npos && blank > 0) take = blank + 1;
      }
      record.append(rest.substr(0, take));
      rest.remove_prefix(take);
      records.push_back(std::move(record));
      if (rest.empty()) break;
      record = std::string(CONTINUED);
    }
  }
  return records;
}

}  // namespace niwelak

namespace niwelak::generate {

Provenance readProvenanceCrgRecords(const std::vector<std::string>& records) {
  static constexpr std::string_view CONTINUED = "  + ";
  Provenance facts;
  bool continuing = false;  // the last record was a fact, which this one may go on
  for (const std::string& record : records) {
    std::string_view line = record;
    if (continuing && line.starts_with(CONTINUED)) {
      facts.back().value.append(line.substr(CONTINUED.size()));
      continue;
    }
    continuing = false;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !isFactKey(line.substr(0, colon))) continue;
    std::string_view value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    facts.push_back(Fact{std::string(line.substr(0, colon)), std::string(value), Fact::Kind::Text});
    continuing = true;
  }
  return facts;
}

std::optional<Fact> readProvenanceLine(std::string_view line) {
  if (line.empty() || line.front() != '#') return std::nullopt;
  line.remove_prefix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !isFactKey(line.substr(0, colon))) return std::nullopt;
  std::string_view value = line.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.remove_suffix(1);
  return Fact{std::string(line.substr(0, colon)), std::string(value), Fact::Kind::Text};
}

}  // namespace niwelak::generate
