// Road descriptions from a text or a file: a TOML or JSON description, or
// the description a file of a composed road records in its provenance.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "library/formats/input_bytes.h"
#include "library/formats/provenance.h"
#include "library/formats/provenance_json.h"
#include "library/formats/road_description_tree.h"
#include "library/formats/road_input.h"
#include "niwelak/error.h"
#include "niwelak/road_description.h"

namespace niwelak {
namespace {

// A description is a few kilobytes; a file far beyond that is no
// description, and reading it whole would only cost memory.
constexpr std::uint64_t MAX_DESCRIPTION_BYTES = 16u << 20;

// The provenance key under which a file of a composed road records its
// description.
constexpr const char* RECORDED_KEY = "road_description";

Error fileError(const std::string& message) { return Error(Error::Kind::File, message); }

std::string lowerExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

RoadDescription recorded(const std::string& text, const std::string& path) {
  // The recorded text is one line of JSON: messages about it name the file
  // and the key, not a line.
  return parseRoadDescription(text, DescriptionFormat::Json, path + " (its " + RECORDED_KEY + ")");
}

}  // namespace

RoadDescription parseRoadDescription(std::string_view text, DescriptionFormat format, const std::string& name) {
  const internal::DescriptionNode root = format == DescriptionFormat::Toml ? internal::tomlDescriptionTree(text, name)
                                                                          : internal::jsonDescriptionTree(text, name);
  const bool lines = text.find('\n') != std::string_view::npos &&
                     text.find('\n') + 1 < text.size();  // a line end that closes the only line names none
  return internal::descriptionFromTree(root, name, lines);
}

RoadDescription readRoadDescription(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw fileError(path + ": cannot open it: " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) {
    throw fileError(path + ": not a regular file: a road description is read from a .toml or .json file, or "
                           "from a file of a road made from one");
  }
  const std::string ext = lowerExtension(path);
  if (ext == ".toml" || ext == ".json") {
    if (static_cast<std::uint64_t>(st.st_size) > MAX_DESCRIPTION_BYTES) {
      throw fileError(path + ": " + std::to_string(st.st_size) + " bytes, more than a road description's " +
                      std::to_string(MAX_DESCRIPTION_BYTES) + " at most");
    }
    const internal::InputBytes input(path, MAX_DESCRIPTION_BYTES);
    if (!input.error().empty()) throw fileError(input.error());
    if (ext == ".toml") return parseRoadDescription(input.bytes(), DescriptionFormat::Toml, path);
    // The sidecar of a wyn file is JSON too: the provenance of its road.
    std::string why;
    if (const auto facts = generate::readProvenanceJson(input.bytes(), why)) {
      if (const auto text = generate::textFact(*facts, RECORDED_KEY)) return recorded(*text, path);
      throw fileError(path + ": the provenance of a road that was not made from a description (it records no " +
                      RECORDED_KEY + ")");
    }
    return parseRoadDescription(input.bytes(), DescriptionFormat::Json, path);
  }
  // Any other file: one the tool wrote, whose provenance holds the
  // description its road was made from.
  const internal::RoadInput input = internal::readRoadInput(path);
  if (input.error) {
    throw fileError(*input.error + " (a road description is a .toml or .json file, or a file of a road made "
                                   "from one)");
  }
  if (const auto text = generate::textFact(input.provenance, RECORDED_KEY)) return recorded(*text, path);
  throw fileError(path + ": records no road description (" + RECORDED_KEY +
                  "): its road was not made from one; a road description is a .toml or .json file");
}

}  // namespace niwelak
