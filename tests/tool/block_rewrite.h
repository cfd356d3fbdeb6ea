#pragma once
// A block of a results file given other heights: its spline table and
// statistics are made again by the program's own routines from the new
// heights and printed with its own format texts, so that the block is as
// consistent as the program leaves one and only the heights differ.
#include <string>
#include <string_view>
#include <vector>

#include "program/postproc/spline.h"
#include "program/postproc/statistics.h"
#include "program/textio/format_control.h"
#include "library/formats/results_block.h"
#include "library/formats/results_formats.h"

namespace niwelak::internal::testing {

class RecordCollector : public RecordSink {
 public:
  int emit(std::string_view record) override {
    records.emplace_back(record);
    return 0;
  }
  std::vector<std::string> records;
};

inline std::vector<std::string> printed(std::string_view format, const std::vector<float>& values) {
  RecordCollector sink;
  FormatControl control(format, 1024, sink);
  for (float v : values) control.putReal(v);
  control.end();
  return sink.records;
}

// `text` with the CR LF lines of block `b` holding the heights `heights`.
inline std::string withHeights(const std::string& text, const ResultsBlock& b, std::vector<float> heights) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  const auto N = static_cast<Integer>(heights.size());
  const Real H = static_cast<Real>(b.H.value);
  heights.push_back(heights.front());  // the closing node is the first
  std::vector<Real> WPRDX(4 * heights.size()), M(heights.size()), E(heights.size()), G(heights.size()),
      R(heights.size());
  Real STATX[5];
  MOST1(heights.data(), N, STATX);
  SPLINT(N, N + 1, H, heights.data(), WPRDX.data(), M.data(), E.data(), G.data(), R.data());
  namespace formats = results_formats;
  for (Integer K = 0; K < N; ++K) {
    const Real* c = &WPRDX[static_cast<std::size_t>(4 * K)];
    lines[static_cast<std::size_t>(b.WPRDX[static_cast<std::size_t>(K)].line - 1)] =
        printed(formats::SPLINE_LINE, {c[0], c[1], c[2], c[3]}).front();
    const ProfileNode& node = b.profile[static_cast<std::size_t>(K)];
    lines[static_cast<std::size_t>(node.line - 1)] =
        printed(formats::PROFILE_LINE, {static_cast<float>(node.XOD.value), heights[static_cast<std::size_t>(K)]})
            .front();
  }
  const std::vector<std::string> statistics = printed(formats::STATISTICS, {STATX[0], STATX[2], STATX[3], STATX[4]});
  const int at[] = {b.mean.line, b.standardDeviation.line, b.minimum.line, b.maximum.line};
  for (std::size_t i = 0; i < 4; ++i) lines[static_cast<std::size_t>(at[i] - 1)] = statistics[i];
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace niwelak::internal::testing
