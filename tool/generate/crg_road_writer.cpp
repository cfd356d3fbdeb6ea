/*
 * Writes one generated road as an OpenCRG text. crgSurface derives the grid from the plan,
 * header() joins the provenance comment to that grid, and accept() writes the header and then the
 * data records, cross section by cross section. The header goes out on every accept, so a stream
 * can take only one realization; crgRestrictions turns down plans with more and has to be asked
 * before the writer is used. Failures come back as text, success as an empty string.
 */
#include "tool/generate/crg_road_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "tool/generate/generation_provenance.h"
#include "tool/generate/provenance_text.h"

namespace niwelak::generate {

std::string crgRestrictions(const GenerationPlan& plan) {
  if (plan.options.realizations != 1) {
    return "a crg file holds one road: generate one realization per file";
  }
  // Negated rather than written as <= 0, so that a NaN spacing is refused too.
  if (!(plan.options.trackSpacing > 0.0)) {
    return plan.options.tracks == 1
               ? "a crg road surface needs a positive track spacing: with one track it places the long section "
                 "of missing values beside it"
               : "a crg road surface needs a positive track spacing";
  }
  return {};
}

CrgSurface crgSurface(const GenerationPlan& plan, CrgPrecision precision) {
  CrgSurface s;
  // u is x: the lead-in from u = -its length, the road from u = 0.
  s.crossSections = plan.leadInPoints + plan.roadPoints;
  // The count becomes a double before it is multiplied, and the minus acts on that double: 200
  // lead-in points at a step of 0.05 m start the road at u = -10.
  s.startU = -static_cast<double>(plan.leadInPoints) * plan.options.step;
  s.increment = plan.options.step;
  // One track still gives two long sections; accept() fills the second with missing values.
  s.longSections = std::max(2, plan.options.tracks);
  s.vRight = plan.lateralPosition(0);
  s.vIncrement = plan.options.trackSpacing;
  s.precision = precision;
  return s;
}

CrgRoadWriter::CrgRoadWriter(std::FILE* out, const GenerationPlan& plan, CrgPrecision precision)
    : out_(out), plan_(plan), surface_(crgSurface(plan, precision)) {}

std::string CrgRoadWriter::header() const {
  const GenerateOptions& o = plan_.options;
  std::vector<std::string> comment = provenanceCrgRecords(generationProvenance(plan_), CRG_HEADER_RECORD);
  if (o.tracks == 1) {
    comment.push_back("Long section 1 is the one track, on the reference line. OpenCRG");
    comment.push_back("needs at least two long sections across the road, so long");
    comment.push_back("section 2, " + crgFigure(o.trackSpacing) + " m to the left, is all missing values: no");
    comment.push_back("height is made up for it. Readers that fill missing values");
    comment.push_back("repeat long section 1 there.");
  }
  return crgHeader(comment, surface_);
}

std::string CrgRoadWriter::accept(std::uint64_t, const Realization& realization) {
  const std::string head = header();
  if (std::fwrite(head.data(), 1, head.size(), out_) != head.size()) {
    return std::string("cannot write the crg output: ") + std::strerror(errno);
  }
  const int width = crgFieldWidth(surface_.precision);
  const auto fieldsPerRecord = CRG_DATA_RECORD / static_cast<std::size_t>(width);
  const auto tracks = static_cast<std::size_t>(realization.tracks());
  const auto sections = static_cast<std::size_t>(surface_.longSections);
  // Rounded up. In double precision a field is 20 characters and a record holds 80 / 20 = 4 of
  // them, so 5 long sections need (5 + 3) / 4 = 2 records, which is 162 bytes with the line ends.
  const std::size_t records = (sections + fieldsPerRecord - 1) / fieldsPerRecord;
  const std::size_t sectionBytes = records * (CRG_DATA_RECORD + 1);
  const std::string missing = crgMissing(width);
  std::vector<std::vector<double>> leadIns;
  for (int t = 0; t < realization.tracks(); ++t) leadIns.push_back(plan_.leadIn(realization.track(t)));
  const std::size_t lead = plan_.leadInPoints;
  // Joins lead-in and road into one run of points. With 3 lead-in points, n = 2 is the last of
  // them and n = 3 is point 0 of the realization.
  const auto height = [&](std::size_t k, std::size_t n) {
    return n < lead ? leadIns[k][n] : realization.track(static_cast<int>(k))[n - lead];
  };
  const std::size_t crossSections = lead + plan_.roadPoints;
  std::string chunk;
  chunk.reserve(std::max<std::size_t>(std::size_t{1} << 20, 2 * sectionBytes));
  for (std::size_t n = 0; n < crossSections; ++n) {
    for (std::size_t r = 0; r < records; ++r) {
      const std::size_t first = r * fieldsPerRecord;
      const std::size_t last = std::min(sections, first + fieldsPerRecord);
      for (std::size_t k = first; k < last; ++k) {
        chunk += k < tracks ? crgReal(height(k, n), width) : missing;
      }
      // Blanks fill the last record to its full length, which sectionBytes counts on: 5 long
      // sections at 4 per record leave 3 empty fields, 60 spaces.
      chunk.append((fieldsPerRecord - (last - first)) * static_cast<std::size_t>(width), ' ');
      chunk += '\n';
    }
    // Written out while the next cross section might not fit, so the reserved string never has to
    // grow; the last cross section forces out whatever remains.
    if (chunk.size() + sectionBytes > chunk.capacity() || n + 1 == crossSections) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), out_) != chunk.size()) {
        return std::string("cannot write the crg output: ") + std::strerror(errno);
      }
      chunk.clear();
    }
  }
  return {};
}

}  // namespace niwelak::generate
