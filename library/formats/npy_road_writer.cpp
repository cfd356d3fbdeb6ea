#include "library/formats/npy_road_writer.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "library/formats/generation_provenance.h"
#include "library/formats/output_blocks.h"
#include "library/formats/provenance_json.h"

namespace niwelak::generate {
namespace {

// numpy aligns the data to 64 bytes; its readers accept any header length
// that keeps the total a multiple of 16, and version 1.0 holds up to 65535.
constexpr std::size_t ALIGNMENT = 64;
// numpy.load refuses a longer header unless its caller allows it.
constexpr std::size_t NUMPY_HEADER_LIMIT = 10000;

std::string number(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The data as pieces: each track's lead-in and road, whose bytes are the
// heights themselves on a little-endian machine and are written from where
// they lie; elsewhere each is converted in pieces of its own.
std::vector<std::span<const double>> dataPieces(std::span<const TrackHeights> tracks) {
  constexpr std::size_t most = std::endian::native == std::endian::little ? std::numeric_limits<std::size_t>::max()
                                                                          : OUTPUT_PIECE_BYTES / sizeof(double);
  std::vector<std::span<const double>> pieces;
  const auto add = [&](std::span<const double> heights) {
    for (std::size_t at = 0; at < heights.size(); at += std::min(most, heights.size() - at)) {
      pieces.push_back(heights.subspan(at, std::min(most, heights.size() - at)));
    }
  };
  for (const TrackHeights& track : tracks) {
    add(track.leadIn);
    add(track.road);
  }
  return pieces;
}

void formatHeights(std::span<const double> heights, TextPiece& out) {
  if constexpr (std::endian::native == std::endian::little) {
    out.borrow(heights.data(), heights.size_bytes());
  } else {
    char* p = out.room(heights.size_bytes());
    for (const double h : heights) {
      const auto bits = std::bit_cast<std::uint64_t>(h);
      for (int b = 0; b < 8; ++b) *p++ = static_cast<char>(bits >> (8 * b));
    }
    out.advance(p);
  }
}

}  // namespace

std::string npyHeader(const GenerationPlan& plan) { return npyHeader(roadLayout(plan)); }

std::string npyHeader(const RoadLayout& l) {
  std::string dict = "{'descr': '<f8', 'fortran_order': False, 'shape': (" + std::to_string(l.realizations) +
                     ", " + std::to_string(l.tracks) + ", " + std::to_string(l.points()) + "), }";
  std::string comment = "  # niwelak-tool road: step_m=" + number(l.step) +
                        " x0_m=" + number(l.x0 - static_cast<double>(l.leadInPoints) * l.step) +
                        " lead_in_points=" + std::to_string(l.leadInPoints);
  if (l.periodic) comment += std::string(" periodic=") + (*l.periodic ? "true" : "false");
  if (l.trackSpacing) comment += " track_spacing_m=" + number(*l.trackSpacing);
  if (const auto& s = l.spectrum) {
    comment += " we=" + number(s->we) + " gwm0=" + number(s->gwm0) +
               (s->weAbove ? " we_above_n0=" + number(*s->weAbove) : std::string()) + " wl_m=" + number(s->waveLow) +
               " wu_m=" + number(s->waveHigh) + " sla_m=" + number(s->tyreHalfLength);
  }
  if (l.coherence) comment += " wko=" + number(*l.coherence);
  if (l.seed) comment += " seed=" + std::to_string(*l.seed);
  const std::size_t fixed = 10 + 1;  // magic, version, length; the closing line feed
  const auto padded = [](std::size_t length) { return length + (ALIGNMENT - (fixed + length) % ALIGNMENT) % ALIGNMENT; };
  std::string text = dict + comment;
  const std::string facts = " provenance=" + provenanceJsonLine(l.facts);
  if (padded(text.size() + facts.size()) + 1 <= NUMPY_HEADER_LIMIT) text += facts;
  text.resize(padded(text.size()), ' ');
  text += '\n';
  const auto length = static_cast<std::uint16_t>(text.size());
  std::string header = "\x93NUMPY";
  header += '\x01';
  header += '\x00';
  header += static_cast<char>(length & 0xFF);
  header += static_cast<char>(length >> 8);
  return header + text;
}

NpyRoadWriter::NpyRoadWriter(std::FILE* out, RoadLayout layout)
    : RoadWriter(out, layout.threads, "npy"), layout_(std::move(layout)) {}

PieceList NpyRoadWriter::pieces(std::uint64_t index, std::span<const TrackHeights> tracks) const {
  // The first realization's output begins with the header, a piece of its own.
  const std::size_t first = index == 0 ? 1 : 0;
  std::vector<std::span<const double>> data = dataPieces(tracks);
  const std::size_t count = first + data.size();
  auto format = [first, head = index == 0 ? npyHeader(layout_) : std::string(),
                 data = std::move(data)](std::size_t piece, TextPiece& out) {
    if (piece < first) {
      out.append(head);
    } else {
      formatHeights(data[piece - first], out);
    }
  };
  return {count, std::move(format)};
}

}  // namespace niwelak::generate
