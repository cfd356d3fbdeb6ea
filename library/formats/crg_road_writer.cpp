#include "library/formats/crg_road_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "library/formats/generation_provenance.h"
#include "library/formats/output_blocks.h"
#include "library/formats/provenance_text.h"

namespace niwelak::generate {
namespace {

char* putBigEndian(char* p, std::uint64_t bits, std::size_t bytes) {
  for (std::size_t b = 0; b < bytes; ++b) p[b] = static_cast<char>(bits >> (8 * (bytes - 1 - b)));
  return p + bytes;
}

// The heights of a road surface, cross section by cross section, in the
// surface's encoding.
struct CrgCrossSections {
  CrgSurface surface;
  std::size_t lead, road;
  std::span<const TrackHeights> heights;

  std::size_t crossSections() const { return lead + road; }
  std::size_t sections() const { return static_cast<std::size_t>(surface.longSections); }
  bool binary() const { return surface.encoding == CrgEncoding::Binary; }
  std::size_t width() const { return static_cast<std::size_t>(crgFieldWidth(surface.precision)); }
  std::size_t valueBytes() const { return surface.precision == CrgPrecision::Single ? 4 : 8; }
  std::size_t records() const {
    const std::size_t perRecord = CRG_DATA_RECORD / width();
    return (sections() + perRecord - 1) / perRecord;
  }
  std::size_t bytesPerCrossSection() const {
    return binary() ? sections() * valueBytes() : records() * (CRG_DATA_RECORD + 1);
  }

  // Long section k at cross section n; NaN for the missing one.
  double height(std::size_t k, std::size_t n) const {
    if (k >= heights.size()) return std::numeric_limits<double>::quiet_NaN();
    return n < lead ? heights[k].leadIn[n] : heights[k].road[n - lead];
  }

  // Cross sections first .. last - 1; the last of all brings the binary
  // padding with it.
  void write(std::size_t first, std::size_t last, TextPiece& out) const {
    const bool final = last == crossSections();
    const std::size_t padding =
        binary() && final ? (CRG_BINARY_RECORD - crossSections() * bytesPerCrossSection() % CRG_BINARY_RECORD) %
                                CRG_BINARY_RECORD
                          : 0;
    char* p = out.room((last - first) * bytesPerCrossSection() + padding);
    if (binary()) {
      const bool single = surface.precision == CrgPrecision::Single;
      const auto put = [&](double z) {
        // The single value is the float nearest the height; a NaN of
        // either width is the quiet one the format's readers take for
        // missing.
        if (single) {
          const float f = static_cast<float>(z);
          p = putBigEndian(p, std::isnan(f) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(f), 4);
        } else {
          p = putBigEndian(p, std::isnan(z) ? 0x7FF8000000000000u : std::bit_cast<std::uint64_t>(z), 8);
        }
      };
      for (std::size_t n = first; n < last; ++n) {
        for (std::size_t k = 0; k < sections(); ++k) put(height(k, n));
      }
      for (std::size_t b = 0; b < padding; b += valueBytes()) put(std::numeric_limits<double>::quiet_NaN());
    } else {
      const int w = static_cast<int>(width());
      const std::size_t perRecord = CRG_DATA_RECORD / width();
      for (std::size_t n = first; n < last; ++n) {
        for (std::size_t k0 = 0; k0 < sections(); k0 += perRecord) {
          const std::size_t k1 = std::min(sections(), k0 + perRecord);
          for (std::size_t k = k0; k < k1; ++k, p += w) writeCrgReal(p, height(k, n), w);
          const std::size_t blank = (perRecord - (k1 - k0)) * width();
          std::memset(p, ' ', blank);
          p += blank;
          *p++ = '\n';
        }
      }
    }
    out.advance(p);
  }
};

}  // namespace

std::string crgRestrictions(const GenerationPlan& plan) {
  if (plan.options.realizations != 1) {
    return "a crg file holds one road: generate one realization per file";
  }
  if (!(plan.options.trackSpacing > 0.0)) {
    return plan.options.tracks == 1
               ? "a crg road surface needs a positive track spacing: with one track it places the long section "
                 "of missing values beside it"
               : "a crg road surface needs a positive track spacing";
  }
  return {};
}

CrgSurface crgSurface(const RoadLayout& layout, CrgPrecision precision, CrgEncoding encoding) {
  CrgSurface s;
  // u is x: the lead-in from x0 - its length, the road from x0.
  s.crossSections = layout.leadInPoints + layout.roadPoints;
  s.startU = layout.x0 - static_cast<double>(layout.leadInPoints) * layout.step;
  s.increment = layout.step;
  s.longSections = std::max(2, layout.tracks);
  s.vRight = layout.positions.empty() ? 0.0 : layout.positions.front();
  s.vIncrement = layout.trackSpacing.value_or(0.0);
  s.precision = precision;
  s.encoding = encoding;
  return s;
}

CrgRoadWriter::CrgRoadWriter(std::FILE* out, RoadLayout layout, CrgPrecision precision, CrgEncoding encoding)
    : RoadWriter(out, layout.threads, "crg"), layout_(std::move(layout)),
      surface_(crgSurface(layout_, precision, encoding)) {}

std::string CrgRoadWriter::header() const {
  std::vector<std::string> comment = provenanceCrgRecords(layout_.facts, CRG_HEADER_RECORD);
  if (layout_.tracks == 1) {
    comment.push_back(surface_.vRight == 0.0 ? "Long section 1 is the one track, on the reference line. OpenCRG"
                                             : "Long section 1 is the one track. OpenCRG");
    comment.push_back("needs at least two long sections across the road, so long");
    comment.push_back("section 2, " + crgFigure(surface_.vIncrement) + " m to the left, is all missing values: no");
    comment.push_back("height is made up for it. Readers that fill missing values");
    comment.push_back("repeat long section 1 there.");
  }
  return crgHeader(comment, surface_);
}

PieceList CrgRoadWriter::pieces(std::uint64_t, std::span<const TrackHeights> heights) const {
  // The header is the first piece, the cross sections the others.
  const CrgCrossSections data{surface_, layout_.leadInPoints, layout_.roadPoints, heights};
  const std::size_t perPiece = std::max<std::size_t>(1, OUTPUT_PIECE_BYTES / data.bytesPerCrossSection());
  const std::size_t pieces = (data.crossSections() + perPiece - 1) / perPiece;
  auto format = [data, perPiece, head = header()](std::size_t piece, TextPiece& out) {
    if (piece == 0) {
      out.append(head);
      return;
    }
    const std::size_t first = (piece - 1) * perPiece;
    data.write(first, std::min(data.crossSections(), first + perPiece), out);
  };
  return {1 + pieces, std::move(format)};
}

}  // namespace niwelak::generate
