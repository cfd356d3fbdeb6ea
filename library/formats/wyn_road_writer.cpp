#include "library/formats/wyn_road_writer.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <string_view>

#include "program/postproc/spline.h"
#include "program/postproc/statistics.h"
#include "program/textio/format_control.h"
#include "program/textio/format_program.h"
#include "library/formats/output_blocks.h"
#include "library/formats/results_formats.h"

namespace niwelak::generate {
namespace {

namespace formats = niwelak::internal::results_formats;

// The program's maximum record length: every record of the layout fits.
constexpr int MAX_RECORD = 1024;

// Lines of the spline table or of the listing in one piece of output.
constexpr std::size_t LINES_PER_PIECE = 8192;

// Records of a file end in CR LF, as the program writes them.
class PieceSink : public RecordSink {
 public:
  explicit PieceSink(TextPiece& out) : out_(out) {}
  int emit(std::string_view record) override {
    char* p = out_.room(record.size() + 2);
    std::memcpy(p, record.data(), record.size());
    p += record.size();
    *p++ = '\r';
    *p++ = '\n';
    out_.advance(p);
    return 0;
  }

 private:
  TextPiece& out_;
};

struct Item {
  enum class Kind { Integer, Real } kind;
  Integer integer;
  Real real;
};
Item integerItem(Integer v) { return {Item::Kind::Integer, v, 0.0f}; }
Item realItem(double v) { return {Item::Kind::Real, 0, static_cast<Real>(v)}; }

// The texts of a block, each read once for every statement of every block.
struct BlockTexts {
  FormatProgram first = compileFormat(formats::FIRST_LINE), spline = compileFormat(formats::SPLINE_LINE),
                caption = compileFormat(formats::SPLINE_CAPTION), x1AndSla = compileFormat(formats::X1_AND_SLA),
                step = compileFormat(formats::STEP), statisticsHeading = compileFormat(formats::STATISTICS_HEADING),
                statistics = compileFormat(formats::STATISTICS), profileHeading = compileFormat(formats::PROFILE_HEADING),
                profile = compileFormat(formats::PROFILE_LINE), summaryHeading = compileFormat(formats::SUMMARY_HEADING),
                ist = compileFormat(formats::IST_LINE), ifiltr = compileFormat(formats::IFILTR_LINE),
                sla = compileFormat(formats::SLA_LINE), grid = compileFormat(formats::GRID),
                description = compileFormat(formats::STATISTICAL_DESCRIPTION),
                roadCodes = compileFormat(formats::ROAD_CODES);
};

const BlockTexts& blockTexts() {
  static const BlockTexts texts;
  return texts;
}

// One write statement over `format`: the items, then its end.  A layout
// that does not take its items is a fault of this writer.
void statement(FormatControl& control, const FormatProgram& format, std::initializer_list<Item> items) {
  control.start(format, MAX_RECORD);
  int error = 0;
  for (const Item& item : items) {
    error = item.kind == Item::Kind::Integer ? control.putInteger(item.integer) : control.putReal(item.real);
    if (error != 0) break;
  }
  if (error == 0) error = control.end();
  if (error != 0) throw std::runtime_error("cannot write the wyn output (error " + std::to_string(error) + ")");
}

// Format control for the statements of one piece, with the record's
// storage kept from statement to statement.
class PieceStatements {
 public:
  explicit PieceStatements(TextPiece& out) : sink_(out), control_("()", MAX_RECORD, sink_) {}
  void operator()(const FormatProgram& format, std::initializer_list<Item> items) {
    statement(control_, format, items);
  }

 private:
  PieceSink sink_;
  FormatControl control_;
};

// Counts that exceed an Integer field print as asterisks, as in the
// program; they still must fit the type.
Integer asInteger(std::uint64_t v) { return v > 2147483647u ? 2147483647 : static_cast<Integer>(v); }

}  // namespace

std::string wynRestrictions(const GenerationPlan& plan) {
  // The spline table needs three intervals at least.
  if (plan.synthesizedPoints < 4) return "the wyn layout needs at least 4 points per track";
  if (plan.synthesizedPoints > 999999) return "the wyn layout holds at most 999999 points per track (its NSPL field)";
  if (plan.description) {
    return "the wyn layout holds a road of one class, periodic: write a road composed of sections as csv, crg or npy";
  }
  // A block is one period of a periodic road from X1 = 0: its spline
  // table closes the profile on its first height, and its statistics and
  // listing cover the whole of it.
  if (plan.leadInPoints > 0) {
    return "the wyn layout has no room for a lead-in (a block holds one period of a periodic road from x = 0): "
           "write the lead-in as csv, crg or npy";
  }
  if (!plan.periodic()) {
    return "the wyn layout holds a periodic road (its spline table closes the profile on its first height): "
           "write a road that is not periodic as csv, crg or npy";
  }
  // A block's road class is one power law, WE and GWM0, which its spectrum
  // is checked against: a second slope would make every such check fail.
  if (plan.spectrum.breakOmega > 0.0) {
    return "the wyn layout's road class is one slope (WE and GWM0): write a road of two slopes as csv, crg or npy";
  }
  return {};
}

WynRoadWriter::WynRoadWriter(std::FILE* out, const GenerationPlan& plan) : out_(out), plan_(plan) {}

std::string WynRoadWriter::write(std::uint64_t, std::span<const TrackHeights> tracks) {
  std::vector<float> heights(plan_.synthesizedPoints + 1);
  for (const TrackHeights& each : tracks) {
    const std::span<const double> track = each.road.first(plan_.synthesizedPoints);
    for (std::size_t n = 0; n < track.size(); ++n) heights[n] = static_cast<float>(track[n]);
    // The road is periodic: its closing node is its first.
    heights[track.size()] = heights[0];
    if (std::string error = writeBlock(heights); !error.empty()) return error;
  }
  return {};
}

std::string WynRoadWriter::writeBlock(const std::vector<float>& heights) {
  const GenerateOptions& o = plan_.options;
  const auto N = static_cast<Integer>(plan_.synthesizedPoints);
  const Real H = static_cast<Real>(o.step);
  const Real X1 = 0.0f;

  std::vector<Real> WPRDX(4 * plan_.synthesizedPoints), M(plan_.synthesizedPoints + 1), E(plan_.synthesizedPoints + 1), G(plan_.synthesizedPoints + 1),
      R(plan_.synthesizedPoints + 1);
  SPLINT(N, N + 1, H, heights.data(), WPRDX.data(), M.data(), E.data(), G.data(), R.data());
  Real STATX[5];
  MOST1(heights.data(), N, STATX);

  const double twoPi = 2.0 * std::numbers::pi;
  const double omegaStep = plan_.omegaStep;
  const double df2 = std::min(twoPi / omegaStep, o.waveHigh);
  const BlockTexts& t = blockTexts();

  // The block's statements in order: the first line and the spline table,
  // the statistics, the listing, the summary; the two long runs of lines
  // in pieces of LINES_PER_PIECE.
  const std::size_t lines = plan_.synthesizedPoints;
  const std::size_t runPieces = (lines + LINES_PER_PIECE - 1) / LINES_PER_PIECE;
  const auto format = [&](std::size_t piece, TextPiece& out) {
    PieceStatements statement(out);
    const bool spline = piece < runPieces;
    const bool middle = piece == runPieces;
    if (piece == 0) statement(t.first, {realItem(X1), integerItem(N), realItem(H)});
    if (middle) {
      statement(t.caption, {});
      statement(t.x1AndSla, {realItem(X1), realItem(o.tyreHalfLength)});
      statement(t.step, {realItem(H)});
      statement(t.statisticsHeading, {});
      statement(t.statistics, {realItem(STATX[0]), realItem(STATX[2]), realItem(STATX[3]), realItem(STATX[4])});
      statement(t.profileHeading, {});
      return;
    }
    const std::size_t run = spline ? piece : piece - runPieces - 1;
    const std::size_t first = run * LINES_PER_PIECE;
    const std::size_t last = std::min(lines, first + LINES_PER_PIECE);
    for (std::size_t K = first; K < last; ++K) {
      if (spline) {
        const Real* c = &WPRDX[4 * K];
        statement(t.spline, {realItem(c[0]), realItem(c[1]), realItem(c[2]), realItem(c[3])});
      } else {
        const auto I = static_cast<double>(K);
        const Real XOD = static_cast<Real>(static_cast<double>(X1) + I * static_cast<double>(H));
        statement(t.profile, {realItem(XOD), realItem(heights[K])});
      }
    }
    if (spline || last < lines) return;
    statement(t.summaryHeading, {});
    statement(t.ist, {integerItem(0)});
    statement(t.ifiltr, {integerItem(o.tyreHalfLength > 0.0 ? 1 : 0)});
    statement(t.sla, {realItem(o.tyreHalfLength)});
    statement(t.grid,
              {integerItem(N), integerItem(o.tracks), realItem(o.step), realItem(o.trackSpacing),
               realItem(static_cast<double>(N - 1) * o.step),
               realItem(static_cast<double>(o.tracks - 1) * o.trackSpacing)});
    statement(t.description,
              {integerItem(o.roadClass.code), realItem(o.roadClass.we), realItem(o.roadClass.gwm0),
               realItem(o.coherence), integerItem(asInteger(plan_.synthesizedPoints / 2 + 1)), realItem(omegaStep),
               realItem(o.waveLow), realItem(o.waveHigh), realItem(df2), realItem(plan_.spectrum.omegaLow),
               realItem(plan_.spectrum.omegaHigh)});
    statement(t.roadCodes, {});
  };
  return writePiecesInOrder(out_, 2 * runPieces + 1, plan_.threads, format, "wyn");
}

}  // namespace niwelak::generate
