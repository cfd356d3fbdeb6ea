#pragma once
// Files: reading road profiles from every kind of file the tool reads, and
// writing roads and texts the way the tool writes them.
//
// Every write goes to a path so that naming it never harms what stands
// there: "-" is standard output; a regular file (or a name that does not
// exist yet) is written to a temporary file beside it and renamed onto it
// once complete, so the name holds either what it held before or the whole
// output; a symbolic link is followed to the file it leads to; a device,
// FIFO or socket is written as it stands; a directory is refused.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "niwelak/api.h"
#include "niwelak/profile_repair.h"
#include "niwelak/provenance.h"
#include "niwelak/road.h"
#include "niwelak/road_description.h"
#include "niwelak/results.h"
#include "niwelak/road_class.h"

namespace niwelak {

// One road profile of a file: a block of a results file, one track of one
// realization of the tool's CSV or NumPy array file, or one long section
// of an OpenCRG file.
struct RoadProfile {
  std::string name;          // how a report names it: "block 2", "realization 3, track2_m"
  int block = 0;             // 1-based block of a results file; 0 for the other kinds
  int track = 0;             // 1-based height column, track or long section; 0 for a block
  int realization = 0;       // from a CSV's realization column or an array's first axis; 0 when none
  double x0 = 0.0;           // abscissa of the first height of the road [m]
  double step = 0.0;         // [m]
  std::vector<double> heights;  // the road [m]
  std::vector<double> leadIn;   // a lead-in before it, at x0 - leadIn.size() step .. x0 - step [m]
  // Whether the height after the last is the first again: always for a
  // block; for the other kinds what the file says, nothing when it says
  // nothing.
  std::optional<bool> periodic;
  // The road spectrum it was drawn from, when the file records it;
  // checkDrawnProfile compares the profile with it.
  std::optional<DrawnSpectrum> spectrum;
  // The most its file rounded a height [m] (OpenCRG's 10-character or
  // 4-byte reals); 0 when the heights are a double's own.
  double heightRounding = 0.0;
  // Where it came from, in words: a pass of the program, a realization
  // and track of a generated road, what a file made from another says.
  std::string origin;
  // Where the track lies across the road [m], when the file or the reader's
  // options give it.
  std::optional<double> lateral;
};

struct RoadFile {
  enum class Kind { Results, Csv, Crg, Npy, Erd, Text };
  Kind kind = Kind::Results;
  ResultsFile results;                // the blocks, for a results file
  std::vector<RoadProfile> profiles;  // those with a usable profile, in file order
  std::vector<std::string> unusable;  // the others, each "block N: why"
  // What the file says of itself: a CSV's comment lines, a wyn file's
  // sidecar; empty when it says nothing.
  Provenance provenance;
  std::vector<std::string> notes;  // for the user, not fatal: a sidecar ignored, and why
  bool sidecarIgnored = false;     // a sidecar was there but does not describe the file
  // The lateral distance between neighbouring tracks [m] that the format
  // itself gives: an OpenCRG file's long-section increment, the
  // track_spacing_m of an npy file's header.
  std::optional<double> trackSpacing;
  // How the file was read, in one line: the reader that took it and, for a
  // delimited text, what it found and what it assumed (separator, header,
  // columns, units).
  std::string readAs;

  // The kind in words, for messages: "the tool's CSV", "an OpenCRG file" ...
  NIWELAK_API std::string kindName() const;

  // The block a profile came from, or null for the other kinds.
  const ResultsBlock* blockOf(const RoadProfile& p) const {
    return p.block > 0 ? &results.blocks[static_cast<std::size_t>(p.block - 1)] : nullptr;
  }
};

enum class LengthUnit { Metre, Millimetre, Inch, Foot };

// "m", "mm", "in" or "ft" (also "metre", "inch", "foot" and their plurals);
// nothing for any other word.
NIWELAK_API std::optional<LengthUnit> parseLengthUnit(std::string_view name);
NIWELAK_API std::string lengthUnitName(LengthUnit unit);  // "m", "mm", "in", "ft"
NIWELAK_API double metresPer(LengthUnit unit);

// What the reader cannot learn from a file that does not say it: the step
// of heights given without abscissae, which columns hold what, in which
// units, and how an uneven or gappy profile is made even.
struct ReadOptions {
  // The step [m] of heights without abscissae (a plain npy array, a text
  // of heights alone).  A file that records its own step is refused unless
  // it records this one.
  std::optional<double> step;
  // How uneven abscissae are resampled and missing heights bridged.
  RepairOptions repair;

  // Of a delimited text (docs/formats.md says how each is found when not
  // given).  Columns are named by their header name or by their 1-based
  // number ("2").
  std::optional<std::string> xColumn;      // the abscissa; none with `step`
  std::vector<std::string> heightColumns;  // one per track; default: every column but x
  std::optional<LengthUnit> xUnit;         // default: from the column's name, else metres
  std::optional<LengthUnit> zUnit;         // of every height column; default as for x
  // ',', ';', '\t', or ' ' for any run of blanks; default: found from the
  // first rows.
  std::optional<char> separator;
  std::optional<bool> decimalComma;  // "1,5" for 1.5; default: found from the first rows
  // Where each track lies across the road [m], one per track (a text's
  // height columns, an npy array's tracks); default: what the file records,
  // else unknown.
  std::vector<double> trackPositions;
};

// A results file (the program's or generate's wyn, with the sidecar beside
// it), the tool's CSV, an OpenCRG file (text or binary), a NumPy array
// file, an ERD file (its binary data read from NAME.bin beside it), or
// any other delimited text of heights, told by its first bytes; Error
// (File) "PATH: why" or "PATH:LINE: why" when it cannot be read, and when
// no reader takes it, each reader tried with why it refused.  From a text alone no sidecar is read.
NIWELAK_API RoadFile readRoads(const std::string& path, const ReadOptions& options = {});
NIWELAK_API RoadFile parseRoads(std::string_view text, const std::string& name, const ReadOptions& options = {});

// Wyn: the results file's layout, one block per track and realization;
// Csv: x_m,track1_m,... (with a realization column for several); Crg:
// OpenCRG text with 10-character reals, CrgDouble with 20-character ones;
// CrgBinary and CrgBinaryDouble: OpenCRG with big-endian IEEE reals of 4
// or 8 bytes after the same header; Npy: a NumPy array of float64, shape
// (realizations, tracks, points); Erd: an ERD file of text data, one
// channel per track, heights in mm (one realization).
enum class OutputFormat { Wyn, Csv, Crg, CrgDouble, CrgBinary, CrgBinaryDouble, Npy, Erd };

// "wyn", "csv", "crg", "crg-binary", "npy" or "erd"; `doublePrecision` (20
// characters, or 8 bytes) fits the crg formats only, as `binary` fits
// "crg" only.
NIWELAK_API std::optional<OutputFormat> parseOutputFormat(std::string_view name, bool doublePrecision = false,
                                                          bool binary = false);

// Error (InvalidArgument) when roads of these options cannot be written in
// this format (several realizations in one crg file, a lead-in in wyn ...).
NIWELAK_API void checkFormat(const GenerateOptions& options, OutputFormat format);

// The road as `niwelak-tool generate` writes it for the same options
// (invocation included): byte for byte the same file, with the road's
// provenance in it (a wyn file has no room for it, and no sidecar here).  Error (InvalidArgument) when the format
// cannot hold it, Error (File) when the path cannot be written.
NIWELAK_API void writeRoad(const std::string& path, const Road& road, OutputFormat format);
NIWELAK_API void writeCsv(const std::string& path, const Road& road);
NIWELAK_API void writeCrg(const std::string& path, const Road& road, bool doublePrecision = false);

// Heights from anywhere: track t of realization r at data + r
// realizationStride + t trackStride, `points` heights one after another,
// and what is known of them besides.
struct HeightsView {
  const double* data = nullptr;
  std::uint64_t realizations = 1;
  int tracks = 1;
  std::size_t points = 0;             // per track, a lead-in's included
  std::size_t trackStride = 0;        // in doubles
  std::size_t realizationStride = 0;  // in doubles
  double x0 = 0.0;                    // x of the road's first height, after any lead-in [m]
  std::size_t leadInPoints = 0;       // the first heights of each track, which run before x0
  // The lateral position v [m] of each track, numbered from the right;
  // empty: trackSpacing apart, centred on v = 0, or unknown without it.
  std::vector<double> trackPositions;
  std::optional<double> trackSpacing;      // between neighbouring tracks [m]
  std::optional<bool> periodic;            // whether the height after the last is the first again
  std::optional<DrawnSpectrum> spectrum;   // the road spectrum they were drawn from
  std::optional<double> coherence;         // WKO of the coherence between tracks
};

// The heights in any format, with `facts` first among what the file says
// of itself (who wrote them, from what), then what the view knows that
// `facts` does not already say: step_m, points, length_m, tracks,
// track_spacing_m, track_positions_m, realizations, lead_in_m, periodic,
// and the spectrum's we, gwm0_m3_per_rad, band_wl_m, band_wu_m, tyre_sla_m,
// coherence_wko.  What each format cannot hold is refused, Error
// (InvalidArgument) with the reason, before anything is written:
//   every format: fewer than 2 heights after the lead-in, a lead-in of
//     csv and crg unless the road begins at x0 = 0 (their readers take the
//     points before x = 0 for the lead-in);
//   crg: several realizations, several tracks not evenly spaced or at
//     positions not known (one track gets its long section of missing
//     values trackSpacing, or 0.7 m, to its left);
//   wyn: heights without a recorded spectrum, not periodic, with a
//     lead-in, beginning elsewhere than x0 = 0, several tracks not evenly
//     spaced, fewer than 4 or more than 999999 points (and single
//     precision; no sidecar, so `facts` are not kept).
// The text of a CSV or crg file's x and the npy header's figures are
// those of a generated road.  Error (File) when the path cannot be written.
NIWELAK_API void writeHeights(const std::string& path, const HeightsView& heights, double step, OutputFormat format,
                              const Provenance& facts = {});
// The same, the text formats' rows formatted in pieces on `threads`
// threads (0, as above: one per hardware thread) and written in order:
// the same bytes for any number of threads.
NIWELAK_API void writeHeights(const std::string& path, const HeightsView& heights, double step, OutputFormat format,
                              const Provenance& facts, unsigned threads);
// Error (InvalidArgument), as writeHeights, when the format cannot hold them.
NIWELAK_API void checkHeightsFormat(const HeightsView& heights, double step, OutputFormat format);

// writeHeights in the CSV layout.
NIWELAK_API void writeCsv(const std::string& path, const HeightsView& heights, double step,
                          const Provenance& facts = {});

// Generates and writes in one go, as the tool does: realizations are
// written as they are made, in order, so memory holds a few of them at a
// time whatever their number.  The same file as generate then writeRoad.
// `progress` is told after each realization written: how many of how many.
// A wyn file written to a regular file gets its sidecar beside it, whose
// path comes back (empty when there is none).
NIWELAK_API std::string generateFile(const GenerateOptions& options, OutputFormat format, const std::string& path,
                                     const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {});

// The road a description lays out (road_description.h), generated in
// memory and written as writeRoad writes it, its provenance recording the
// description.  A composed road is not periodic: no wyn file holds it, so
// no sidecar is written and the path that comes back is empty.  Error
// (InvalidArgument) for a
// description checkRoadDescription refuses or a format that cannot hold
// its road (checked before anything is generated), Error (File) when the
// path cannot be written.
NIWELAK_API std::string generateFile(const RoadDescription& description, OutputFormat format, const std::string& path,
                                     const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {});

// Any text, to a path as above.
NIWELAK_API void writeText(const std::string& path, const std::string& text);
// A long text, to a path as above, made in pieces: `head`, then pieces 0 ..
// count - 1, each appended to `out` by `piece` (called on up to `threads`
// threads, 0: one per hardware thread, for each index once, with `out`
// empty), written in order with a few pieces in hand at a time: the bytes
// are those one thread would write, and the text is never whole in
// memory.  Error (File) when the path cannot be written.
NIWELAK_API void writeTextPieces(const std::string& path, const std::string& head, std::size_t count,
                                 const std::function<void(std::size_t index, std::string& out)>& piece,
                                 unsigned threads = 0);

// The profile of one block: CSV "x_m,z_m" with the digits it was printed
// with (NaN for a field without a number), or OpenCRG text with a second
// long section of missing values DEY to its left; `index` and `source`
// name the block in the header, whose comment block begins with `facts`.
// Error (InvalidArgument) for a block whose H or DEY is not a positive
// number.
NIWELAK_API std::string blockCsv(const ResultsBlock& block);
NIWELAK_API std::string blockCrg(const ResultsBlock& block, int index, bool doublePrecision, const std::string& source,
                                 const Provenance& facts = {});

}  // namespace niwelak
