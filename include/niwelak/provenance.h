#pragma once
// What a file says of itself: an ordered list of facts, each a key and a
// value, which every format carries in its own way (CSV comment lines
// "# key: value" after the header, OpenCRG comment records, a JSON sidecar
// beside a wyn file).  Every file the library writes for a road carries
// how it was made, and a file made from another carries that input's facts
// under "input." keys.
//
// Keys are lower case letters, digits and _ (units end them: step_m,
// gd_n0_m3); values are one line of text: numbers in the shortest form
// that reads back to the same double, flags yes or no.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "niwelak/api.h"

namespace niwelak {

struct RoadFile;
struct RoadProfile;
struct ResultsBlock;

struct Fact {
  // How a typed format (JSON) writes the value.
  enum class Kind { Text, Number, Numbers, Flag };
  std::string key;
  std::string value;
  Kind kind = Kind::Text;

  bool operator==(const Fact& other) const { return key == other.key && value == other.value; }
};

using Provenance = std::vector<Fact>;

// The library's version, which the files it writes give as tool_version.
NIWELAK_API std::string libraryVersion();

// How the program that writes a file was run: its version and its command
// line, word by word, which the file records (each word quoted for a
// shell).  Without words the file's command is empty.
struct Invocation {
  std::string version = libraryVersion();
  std::vector<std::string> words;
};

// tool_version, command, subcommand: what every file begins with.
NIWELAK_API Provenance invocationFacts(const Invocation& invocation, std::string_view subcommand);

// A value computed from others is given to COMPUTED_DIGITS significant
// digits (102.3 m for 1023 x 0.1 m); one as given keeps every digit.
inline constexpr int COMPUTED_DIGITS = 12;
NIWELAK_API void addText(Provenance& facts, std::string_view key, std::string_view value);
NIWELAK_API void addNumber(Provenance& facts, std::string_view key, double value, int significantDigits = 0);
NIWELAK_API void addCount(Provenance& facts, std::string_view key, std::uint64_t value);
NIWELAK_API void addFlag(Provenance& facts, std::string_view key, bool value);

// The first fact of that key read as what it holds; nothing when it is
// absent or not of that form.
NIWELAK_API std::optional<std::string> textFact(const Provenance& facts, std::string_view key);
NIWELAK_API std::optional<double> numberFact(const Provenance& facts, std::string_view key);
NIWELAK_API std::optional<std::uint64_t> countFact(const Provenance& facts, std::string_view key);

// The facts as CSV comment lines, each ending in a line feed; a CSV text
// with them after its header row; as OpenCRG comment records of at most
// `width` characters.
NIWELAK_API std::string provenanceCsvLines(const Provenance& facts);
NIWELAK_API std::string withProvenanceAfterHeader(std::string csv, const Provenance& facts);
NIWELAK_API std::vector<std::string> provenanceCrgRecords(const Provenance& facts, std::size_t width);

// A profile a file was made from: how reports name it, where it came from
// (RoadProfile::origin), and its block (0 for CSV).
struct InputPart {
  std::string name;
  std::string origin;
  int block = 0;
};
NIWELAK_API InputPart partOf(const RoadProfile& profile);
// input, input_profiles, origin and the input's own facts under input.
// keys, for a file made from the profiles `used` of the file read from
// `path`.
NIWELAK_API Provenance inputFacts(const std::string& path, const RoadFile& input, const std::vector<InputPart>& used);

// Where block `block` (1-based) came from, in words ("pass 2 of the
// program", "generated: seed 7, realization 2, track 1 of 3 ..."), given
// the sidecar that describes its file, if any, and whether one was there
// but ignored.
NIWELAK_API std::string blockOrigin(const ResultsBlock& block, int index, const std::optional<Provenance>& sidecar,
                                    bool sidecarIgnored);

// The sidecar beside a wyn file: FILE.json.
NIWELAK_API std::string wynSidecarPath(const std::string& wynPath);

}  // namespace niwelak
