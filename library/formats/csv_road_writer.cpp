#include "library/formats/csv_road_writer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "library/formats/abscissa_text.h"
#include "library/formats/generation_provenance.h"
#include "library/formats/output_blocks.h"
#include "library/formats/provenance_text.h"

namespace niwelak::generate {

std::string roadCsvComments(const GenerationPlan& plan) { return provenanceCsvLines(generationProvenance(plan)); }

CsvRoadWriter::CsvRoadWriter(std::FILE* out, RoadLayout layout)
    : RoadWriter(out, layout.threads, "csv"), layout_(std::move(layout)) {}

std::string CsvRoadWriter::header() const {
  std::string text = layout_.realizations > 1 ? "realization,x_m" : "x_m";
  for (int t = 0; t < layout_.tracks; ++t) {
    text += ",track" + std::to_string(t + 1) + "_m";
  }
  text += '\n';
  text += provenanceCsvLines(layout_.facts);
  return text;
}

PieceList CsvRoadWriter::pieces(std::uint64_t index, std::span<const TrackHeights> heights) const {
  // The first realization's output begins with the header, a piece of its own.
  const std::size_t first = index == 0 ? 1 : 0;
  std::string head = index == 0 ? header() : std::string();
  std::string prefix = layout_.realizations > 1 ? std::to_string(index + 1) + "," : std::string();
  const std::size_t tracks = heights.size();
  // The shortest form of a double takes at most 24 characters.
  const std::size_t rowBound = prefix.size() + AbscissaText::MAX_LENGTH + tracks * 25 + 1;
  const auto lead = static_cast<std::int64_t>(layout_.leadInPoints);
  const auto rows = static_cast<std::size_t>(lead) + layout_.roadPoints;
  const std::size_t rowsPerPiece = std::max<std::size_t>(1, OUTPUT_PIECE_BYTES / rowBound);
  const std::size_t pieces = (rows + rowsPerPiece - 1) / rowsPerPiece;

  auto format = [=, head = std::move(head), prefix = std::move(prefix), abscissa = AbscissaText(layout_.step),
                 x0 = layout_.x0, step = layout_.step](std::size_t piece, TextPiece& out) {
    if (piece < first) {
      out.append(head);
      return;
    }
    const std::size_t begin = (piece - first) * rowsPerPiece;
    const std::size_t last = std::min(rows, begin + rowsPerPiece);
    char* p = out.room((last - begin) * rowBound);
    char* const end = p + (last - begin) * rowBound;
    for (std::size_t row = begin; row < last; ++row) {
      const std::int64_t n = static_cast<std::int64_t>(row) - lead;
      p = std::copy(prefix.begin(), prefix.end(), p);
      // x to 12 digits: n * step itself would print its binary tail.
      p = x0 == 0.0 ? abscissa.write(p, n)
                    : std::to_chars(p, end, x0 + static_cast<double>(n) * step, std::chars_format::general, 12).ptr;
      for (std::size_t t = 0; t < tracks; ++t) {
        *p++ = ',';
        const double z = n < 0 ? heights[t].leadIn[row] : heights[t].road[static_cast<std::size_t>(n)];
        p = std::to_chars(p, end, z).ptr;
      }
      *p++ = '\n';
    }
    out.advance(p);
  };
  return {first + pieces, std::move(format)};
}

}  // namespace niwelak::generate
