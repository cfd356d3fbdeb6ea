#include "tool/generate/wyn_road_writer.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <string_view>

#include "postproc/spline.h"
#include "postproc/statistics.h"
#include "textio/format_control.h"
#include "tool/results_reader/results_formats.h"

namespace niwelak::generate {
namespace {

namespace formats = niwelak::tool::results_formats;

// The program's maximum record length: every record of the layout fits.
constexpr int MAX_RECORD = 1024;

class StreamSink : public RecordSink {
 public:
  explicit StreamSink(std::FILE* out) : out_(out) {}
  int emit(std::string_view record) override {
    // Records of a file end in CR LF, as the program writes them.
    if (std::fwrite(record.data(), 1, record.size(), out_) != record.size() || std::fputs("\r\n", out_) < 0) {
      return errno != 0 ? errno : EIO;
    }
    return 0;
  }

 private:
  std::FILE* out_;
};

struct Item {
  enum class Kind { Integer, Real } kind;
  Integer integer;
  Real real;
};
Item integerItem(Integer v) { return {Item::Kind::Integer, v, 0.0f}; }
Item realItem(double v) { return {Item::Kind::Real, 0, static_cast<Real>(v)}; }

// One write statement: the items through the format text, then its end.
int statement(RecordSink& sink, std::string_view format, std::initializer_list<Item> items) {
  FormatControl control(format, MAX_RECORD, sink);
  for (const Item& item : items) {
    const int error = item.kind == Item::Kind::Integer ? control.putInteger(item.integer) : control.putReal(item.real);
    if (error != 0) return error;
  }
  return control.end();
}

// Counts that exceed an Integer field print as asterisks, as in the
// program; they still must fit the type.
Integer asInteger(std::uint64_t v) { return v > 2147483647u ? 2147483647 : static_cast<Integer>(v); }

}  // namespace

std::string wynRestrictions(const GenerationPlan& plan) {
  // The spline table needs three intervals at least.
  if (plan.points < 4) return "the wyn layout needs at least 4 points per track";
  if (plan.points > 999999) return "the wyn layout holds at most 999999 points per track (its NSPL field)";
  // A block is one period of a periodic road from X1 = 0: its spline
  // table closes the profile on its first height, and its statistics and
  // listing cover the whole of it.
  if (plan.leadInPoints > 0) {
    return "the wyn layout has no room for a lead-in (a block holds one period of a periodic road from x = 0): "
           "write the lead-in as csv or crg";
  }
  if (!plan.periodic()) {
    return "the wyn layout holds a periodic road (its spline table closes the profile on its first height): "
           "write a road that is not periodic as csv or crg";
  }
  return {};
}

WynRoadWriter::WynRoadWriter(std::FILE* out, const GenerationPlan& plan) : out_(out), plan_(plan) {}

std::string WynRoadWriter::accept(std::uint64_t, const Realization& realization) {
  std::vector<float> heights(realization.points() + 1);
  for (int t = 0; t < realization.tracks(); ++t) {
    const auto track = realization.track(t);
    for (std::size_t n = 0; n < track.size(); ++n) heights[n] = static_cast<float>(track[n]);
    // The road is periodic: its closing node is its first.
    heights[track.size()] = heights[0];
    if (std::string error = writeBlock(heights); !error.empty()) return error;
  }
  return {};
}

std::string WynRoadWriter::writeBlock(const std::vector<float>& heights) {
  const GenerateOptions& o = plan_.options;
  const auto N = static_cast<Integer>(plan_.points);
  const Real H = static_cast<Real>(o.step);
  const Real X1 = 0.0f;

  std::vector<Real> WPRDX(4 * plan_.points), M(plan_.points + 1), E(plan_.points + 1), G(plan_.points + 1),
      R(plan_.points + 1);
  SPLINT(N, N + 1, H, heights.data(), WPRDX.data(), M.data(), E.data(), G.data(), R.data());
  Real STATX[5];
  MOST1(heights.data(), N, STATX);

  const double twoPi = 2.0 * std::numbers::pi;
  const double omegaStep = plan_.omegaStep;
  const double df2 = std::min(twoPi / omegaStep, o.waveHigh);

  StreamSink sink(out_);
  int error = statement(sink, formats::FIRST_LINE, {realItem(X1), integerItem(N), realItem(H)});
  for (Integer K = 0; K < N && error == 0; ++K) {
    const Real* c = &WPRDX[static_cast<std::size_t>(4 * K)];
    error = statement(sink, formats::SPLINE_LINE, {realItem(c[0]), realItem(c[1]), realItem(c[2]), realItem(c[3])});
  }
  if (error == 0) error = statement(sink, formats::SPLINE_CAPTION, {});
  if (error == 0) error = statement(sink, formats::X1_AND_SLA, {realItem(X1), realItem(o.tyreHalfLength)});
  if (error == 0) error = statement(sink, formats::STEP, {realItem(H)});
  if (error == 0) error = statement(sink, formats::STATISTICS_HEADING, {});
  if (error == 0)
    error = statement(sink, formats::STATISTICS,
                      {realItem(STATX[0]), realItem(STATX[2]), realItem(STATX[3]), realItem(STATX[4])});
  if (error == 0) error = statement(sink, formats::PROFILE_HEADING, {});
  for (Integer I = 0; I < N && error == 0; ++I) {
    const Real XOD = static_cast<Real>(static_cast<double>(X1) + static_cast<double>(I) * static_cast<double>(H));
    error = statement(sink, formats::PROFILE_LINE, {realItem(XOD), realItem(heights[static_cast<std::size_t>(I)])});
  }
  if (error == 0) error = statement(sink, formats::SUMMARY_HEADING, {});
  if (error == 0) error = statement(sink, formats::IST_LINE, {integerItem(0)});
  if (error == 0) error = statement(sink, formats::IFILTR_LINE, {integerItem(o.tyreHalfLength > 0.0 ? 1 : 0)});
  if (error == 0) error = statement(sink, formats::SLA_LINE, {realItem(o.tyreHalfLength)});
  if (error == 0)
    error = statement(sink, formats::GRID,
                      {integerItem(N), integerItem(o.tracks), realItem(o.step), realItem(o.trackSpacing),
                       realItem(static_cast<double>(N - 1) * o.step),
                       realItem(static_cast<double>(o.tracks - 1) * o.trackSpacing)});
  if (error == 0)
    error = statement(sink, formats::STATISTICAL_DESCRIPTION,
                      {integerItem(o.roadClass.code), realItem(o.roadClass.we), realItem(o.roadClass.gwm0),
                       realItem(o.coherence), integerItem(asInteger(plan_.points / 2 + 1)), realItem(omegaStep),
                       realItem(o.waveLow), realItem(o.waveHigh), realItem(df2), realItem(plan_.spectrum.omegaLow),
                       realItem(plan_.spectrum.omegaHigh)});
  if (error == 0) error = statement(sink, formats::ROAD_CODES, {});
  if (error != 0) {
    return "cannot write the wyn output (error " + std::to_string(error) + ")";
  }
  return {};
}

}  // namespace niwelak::generate
