#include "tool/generate/crg_road_writer.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace niwelak::generate {
namespace {

constexpr std::size_t HEADER_RECORD = 72;
constexpr std::size_t DATA_RECORD = 80;
constexpr std::size_t FIELD = 10;
constexpr std::size_t FIELDS_PER_RECORD = DATA_RECORD / FIELD;

std::string figure(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string headerRecord(std::string text) {
  if (text.size() > HEADER_RECORD) {
    text.resize(HEADER_RECORD);
  }
  return text + '\n';
}

}  // namespace

std::string crgRestrictions(const GenerationPlan& plan) {
  if (plan.options.realizations != 1) {
    return "a crg file holds one road: generate one realization per file";
  }
  // Readers of the format refuse a surface of a single long section.
  if (plan.options.tracks < 2) {
    return "a crg road surface needs at least two tracks";
  }
  if (!(plan.options.trackSpacing > 0.0)) {
    return "a crg road surface needs a positive track spacing";
  }
  return {};
}

std::string crgReal(double value) {
  char text[64];
  for (int decimals = 8; decimals >= 0; --decimals) {
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (length > 0 && static_cast<std::size_t>(length) <= FIELD) {
      return std::string(FIELD - static_cast<std::size_t>(length), ' ') + text;
    }
  }
  std::snprintf(text, sizeof text, "%10.3E", value);
  return text;
}

CrgRoadWriter::CrgRoadWriter(std::FILE* out, const GenerationPlan& plan) : out_(out), plan_(plan) {}

std::string CrgRoadWriter::header() const {
  const GenerateOptions& o = plan_.options;
  std::string text;
  text += headerRecord("$CT");
  text += headerRecord("random road surface, " + o.roadClass.label);
  text += headerRecord("seed " + std::to_string(o.seed) + ", " + std::to_string(o.tracks) + " tracks " +
                       figure(o.trackSpacing) + " m apart, WKO = " + figure(o.coherence));
  text += headerRecord("band WL = " + figure(o.waveLow) + " m to WU = " + figure(o.waveHigh) +
                       " m, tyre SLA = " + figure(o.tyreHalfLength) + " m");
  text += headerRecord("$");
  text += headerRecord("$ROAD_CRG");
  text += headerRecord("REFERENCE_LINE_START_U   = 0.0");
  text += headerRecord("REFERENCE_LINE_INCREMENT = " + figure(o.step));
  text += headerRecord("LONG_SECTION_V_RIGHT     = " + figure(plan_.lateralPosition(0)));
  text += headerRecord("LONG_SECTION_V_LEFT      = " + figure(plan_.lateralPosition(o.tracks - 1)));
  text += headerRecord("$");
  text += headerRecord("$KD_Definition");
  text += headerRecord("#:LRFI");
  for (int t = 0; t < o.tracks; ++t) {
    text += headerRecord("D:long section " + std::to_string(t + 1) + ",m");
  }
  text += headerRecord("$");
  text += headerRecord(std::string(HEADER_RECORD, '$'));
  return text;
}

std::string CrgRoadWriter::accept(std::uint64_t, const Realization& realization) {
  const std::string head = header();
  if (std::fwrite(head.data(), 1, head.size(), out_) != head.size()) {
    return std::string("cannot write the crg output: ") + std::strerror(errno);
  }
  const auto tracks = static_cast<std::size_t>(realization.tracks());
  const std::size_t records = (tracks + FIELDS_PER_RECORD - 1) / FIELDS_PER_RECORD;
  const std::size_t sectionBytes = records * (DATA_RECORD + 1);
  std::string chunk;
  chunk.reserve(std::size_t{1} << 20);
  for (std::size_t n = 0; n < realization.points(); ++n) {
    for (std::size_t r = 0; r < records; ++r) {
      const std::size_t first = r * FIELDS_PER_RECORD;
      const std::size_t last = std::min(tracks, first + FIELDS_PER_RECORD);
      for (std::size_t t = first; t < last; ++t) {
        chunk += crgReal(realization.track(static_cast<int>(t))[n]);
      }
      chunk.append((FIELDS_PER_RECORD - (last - first)) * FIELD, ' ');
      chunk += '\n';
    }
    if (chunk.size() + sectionBytes > chunk.capacity() || n + 1 == realization.points()) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), out_) != chunk.size()) {
        return std::string("cannot write the crg output: ") + std::strerror(errno);
      }
      chunk.clear();
    }
  }
  return {};
}

}  // namespace niwelak::generate
