#include "library/formats/wyn_road_writer.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <atomic>
#include <initializer_list>
#include <mutex>
#include <memory>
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

WynRoadWriter::WynRoadWriter(std::FILE* out, const GenerationPlan& plan)
    : RoadWriter(out, plan.threads, "wyn"), plan_(plan) {}

namespace {

// One block: a track's heights as the layout holds them, its spline table
// and statistics, computed whole before its lines are formatted in pieces.
struct WynBlock {
  std::vector<float> heights;  // N + 1: the closing node is the first
  std::vector<Real> WPRDX;
  Real STATX[5] = {};
};

void prepareWynBlock(const GenerationPlan& plan, std::span<const double> track, WynBlock& b) {
  const std::size_t points = plan.synthesizedPoints;
  b.heights.resize(points + 1);
  for (std::size_t n = 0; n < points; ++n) b.heights[n] = static_cast<float>(track[n]);
  // The road is periodic: its closing node is its first.
  b.heights[points] = b.heights[0];
  const auto N = static_cast<Integer>(points);
  const Real H = static_cast<Real>(plan.options.step);
  b.WPRDX.resize(4 * points);
  std::vector<Real> M(points + 1), E(points + 1), G(points + 1), R(points + 1);
  SPLINT(N, N + 1, H, b.heights.data(), b.WPRDX.data(), M.data(), E.data(), G.data(), R.data());
  MOST1(b.heights.data(), N, b.STATX);
}

// The blocks of a realization, each made by the first of its pieces to be
// formatted (the others wait for it) and let go when its last is done, so
// that only the blocks whose pieces are in hand take memory.
struct WynBlocks {
  struct Lazy {
    std::span<const double> track;
    std::once_flag made;
    std::atomic<std::size_t> formatted{0};
    WynBlock block;
  };
  std::vector<Lazy> blocks;
  std::size_t perBlock = 0;
  explicit WynBlocks(std::size_t count) : blocks(count) {}
};

// Piece `piece` of a block's statements in order: the first line and the
// spline table, the statistics, the listing, the summary; the two long
// runs of lines in pieces of LINES_PER_PIECE.
void formatWynPiece(const GenerationPlan& plan, const WynBlock& b, std::size_t piece, TextPiece& out) {
  const GenerateOptions& o = plan.options;
  const auto N = static_cast<Integer>(plan.synthesizedPoints);
  const Real H = static_cast<Real>(o.step);
  const Real X1 = 0.0f;
  const double twoPi = 2.0 * std::numbers::pi;
  const double omegaStep = plan.omegaStep;
  const double df2 = std::min(twoPi / omegaStep, o.waveHigh);
  const BlockTexts& t = blockTexts();
  const std::size_t lines = plan.synthesizedPoints;
  const std::size_t runPieces = (lines + LINES_PER_PIECE - 1) / LINES_PER_PIECE;

  PieceStatements statement(out);
  const bool spline = piece < runPieces;
  const bool middle = piece == runPieces;
  if (piece == 0) statement(t.first, {realItem(X1), integerItem(N), realItem(H)});
  if (middle) {
    statement(t.caption, {});
    statement(t.x1AndSla, {realItem(X1), realItem(o.tyreHalfLength)});
    statement(t.step, {realItem(H)});
    statement(t.statisticsHeading, {});
    statement(t.statistics, {realItem(b.STATX[0]), realItem(b.STATX[2]), realItem(b.STATX[3]), realItem(b.STATX[4])});
    statement(t.profileHeading, {});
    return;
  }
  const std::size_t run = spline ? piece : piece - runPieces - 1;
  const std::size_t first = run * LINES_PER_PIECE;
  const std::size_t last = std::min(lines, first + LINES_PER_PIECE);
  for (std::size_t K = first; K < last; ++K) {
    if (spline) {
      const Real* c = &b.WPRDX[4 * K];
      statement(t.spline, {realItem(c[0]), realItem(c[1]), realItem(c[2]), realItem(c[3])});
    } else {
      const auto I = static_cast<double>(K);
      const Real XOD = static_cast<Real>(static_cast<double>(X1) + I * static_cast<double>(H));
      statement(t.profile, {realItem(XOD), realItem(b.heights[K])});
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
             realItem(o.coherence), integerItem(asInteger(plan.synthesizedPoints / 2 + 1)), realItem(omegaStep),
             realItem(o.waveLow), realItem(o.waveHigh), realItem(df2), realItem(plan.spectrum.omegaLow),
             realItem(plan.spectrum.omegaHigh)});
  statement(t.roadCodes, {});
}

}  // namespace

PieceList WynRoadWriter::pieces(std::uint64_t, std::span<const TrackHeights> tracks) const {
  // One block per track, realization after realization.
  auto blocks = std::make_shared<WynBlocks>(tracks.size());
  for (std::size_t t = 0; t < tracks.size(); ++t) blocks->blocks[t].track = tracks[t].road.first(plan_.synthesizedPoints);
  const std::size_t runPieces = (plan_.synthesizedPoints + LINES_PER_PIECE - 1) / LINES_PER_PIECE;
  const std::size_t perBlock = 2 * runPieces + 1;
  const GenerationPlan* plan = &plan_;
  return {tracks.size() * perBlock, [plan, blocks, perBlock](std::size_t piece, TextPiece& out) {
            WynBlocks::Lazy& lazy = blocks->blocks[piece / perBlock];
            std::call_once(lazy.made, [&] { prepareWynBlock(*plan, lazy.track, lazy.block); });
            formatWynPiece(*plan, lazy.block, piece % perBlock, out);
            if (lazy.formatted.fetch_add(1) + 1 == perBlock) lazy.block = WynBlock{};
          }};
}

}  // namespace niwelak::generate
