#include "tool/generate/csv_road_writer.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tool/generate/generation_provenance.h"
#include "tool/generate/provenance_text.h"

namespace niwelak::generate {

std::string roadCsvComments(const GenerationPlan& plan) { return provenanceCsvLines(generationProvenance(plan)); }

CsvRoadWriter::CsvRoadWriter(std::FILE* out, const GenerationPlan& plan) : out_(out), plan_(plan) {}

std::string CsvRoadWriter::accept(std::uint64_t index, const Realization& realization) {
  const bool numbered = plan_.options.realizations > 1;
  std::string text;
  if (index == 0) {
    text = numbered ? "realization,x_m" : "x_m";
    for (int t = 0; t < realization.tracks(); ++t) {
      text += ",track" + std::to_string(t + 1) + "_m";
    }
    text += '\n';
    text += roadCsvComments(plan_);
  }
  const std::string prefix = numbered ? std::to_string(index + 1) + "," : std::string();
  const std::size_t rowBound = prefix.size() + 32 + static_cast<std::size_t>(realization.tracks()) * 32;
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t used = 0;
  auto flush = [&] { return std::fwrite(buffer.data(), 1, used, out_) == used; };
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
    return std::string("cannot write the csv output: ") + std::strerror(errno);
  }
  std::vector<std::vector<double>> leadIns;
  for (int t = 0; t < realization.tracks(); ++t) leadIns.push_back(plan_.leadIn(realization.track(t)));
  const auto lead = static_cast<std::ptrdiff_t>(plan_.leadInPoints);
  const auto road = static_cast<std::ptrdiff_t>(plan_.roadPoints);
  for (std::ptrdiff_t n = -lead; n < road; ++n) {
    if (buffer.size() - used < rowBound) {
      if (!flush()) {
        return std::string("cannot write the csv output: ") + std::strerror(errno);
      }
      used = 0;
    }
    char* p = buffer.data() + used;
    char* const end = buffer.data() + buffer.size();
    p = std::copy(prefix.begin(), prefix.end(), p);
    // x to 12 digits: n * step itself would print its binary tail.
    p = std::to_chars(p, end, static_cast<double>(n) * plan_.options.step, std::chars_format::general, 12).ptr;
    for (int t = 0; t < realization.tracks(); ++t) {
      *p++ = ',';
      const double z = n < 0 ? leadIns[static_cast<std::size_t>(t)][static_cast<std::size_t>(n + lead)]
                             : realization.track(t)[static_cast<std::size_t>(n)];
      p = std::to_chars(p, end, z).ptr;
    }
    *p++ = '\n';
    used = static_cast<std::size_t>(p - buffer.data());
  }
  if (!flush()) {
    return std::string("cannot write the csv output: ") + std::strerror(errno);
  }
  return {};
}

}  // namespace niwelak::generate
