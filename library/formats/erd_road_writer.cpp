/*
 * Turns the heights of one or more tracks into the text of a single ERD file. writeErd and erdText
 * check the content, build the header and pass the rows on through one buffer;
 * ErdRoadWriter::pieces cuts the same text into a header piece and pieces of rows. Both ways run
 * erdContentProblem before erdHeader, which reads the first track without asking whether there is
 * one. They share heightText but each lays out its own rows, so a change to the row format belongs
 * in both.
 */
#include "library/formats/erd_road_writer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "library/formats/generation_provenance.h"
#include "library/formats/output_blocks.h"
#include "library/formats/provenance_text.h"

namespace niwelak::generate {
namespace {

std::string shortest(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Writes h [m] in mm: the digits of its shortest decimal form, the point
// moved three places.  A reader that moves it back, as ours does, reads
// that decimal and so the same double.
char* heightText(char* p, char* end, double h) {
  if (!std::isfinite(h)) return std::to_chars(p, end, h).ptr;
  if (h == 0.0) {
    if (std::signbit(h)) *p++ = '-';
    *p++ = '0';
    return p;
  }
  // The digits are moved, not multiplied by 1000, which could round. 0.0012345 m is 1.2345e-03
  // here, so the digits are 12345 and the exponent -3 becomes 0 in mm: the text is 1.2345. A
  // double needs at most 17 digits, so digits holds them.
  char sci[40];
  const char* const sciEnd = std::to_chars(sci, sci + sizeof sci, h, std::chars_format::scientific).ptr;
  const char* q = sci;
  if (*q == '-') *p++ = *q++;
  char digits[24];
  int count = 0;
  for (; q < sciEnd && *q != 'e'; ++q) {
    if (*q != '.') digits[count++] = *q;
  }
  int exponent = 0;
  // from_chars refuses a leading plus, so the one in e+01 is stepped over; a minus is left in.
  std::from_chars(q + 1 + (q[1] == '+' ? 1 : 0), sciEnd, exponent);
  exponent += 3;  // the first digit's power of ten, in mm
  if (exponent >= 0 && exponent < 17) {
    // Digits that run out before the point are made up with zeros: 12.5 m has digits 125 and
    // exponent 4, giving 12500.
    for (int k = 0; k <= exponent; ++k) *p++ = k < count ? digits[k] : '0';
    if (count > exponent + 1) {
      *p++ = '.';
      for (int k = exponent + 1; k < count; ++k) *p++ = digits[k];
    }
  } else if (exponent < 0 && exponent >= -5) {
    *p++ = '0';
    *p++ = '.';
    // 0.00005 m has the digit 5 and exponent -2, so one zero follows the point: 0.05.
    for (int k = 0; k < -exponent - 1; ++k) *p++ = '0';
    for (int k = 0; k < count; ++k) *p++ = digits[k];
  } else {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      for (int k = 1; k < count; ++k) *p++ = digits[k];
    }
    *p++ = 'e';
    p = std::to_chars(p, end, exponent).ptr;
  }
  return p;
}

// One column of the SHORTNAM and UNITSNAM lines. Blanks inside become underscores, because a blank
// separates the columns. The text is padded to 8 characters, or by one blank if it already has 8
// or more, so neighbours never run together.
std::string field(std::string text) {
  for (char& c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '_';
  }
  if (text.empty()) text = "_";
  text.resize(std::max<std::size_t>(text.size() + 1, 8), ' ');
  return text;
}

std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string failure() { return std::string("cannot write the erd output: ") + std::strerror(errno); }

}  // namespace

std::string erdHeightText(double metres) {
  char text[32];
  return std::string(text, heightText(text, text + sizeof text, metres));
}

// The first track must be known to exist before the others are compared with it, so that check
// comes first.
std::string erdContentProblem(const ErdContent& c) {
  if (c.tracks.empty() || c.tracks.front().empty()) return "there are no heights to write";
  for (const auto& t : c.tracks) {
    if (t.size() != c.tracks.front().size()) return "the tracks of an ERD file all have the same number of samples";
  }
  // Asked as !(step > 0) so that a NaN, for which the comparison is false, is refused too.
  if (!(c.step > 0.0) || !std::isfinite(c.step)) {
    return fmt::format("the step must be a positive number of metres, not {}", c.step);
  }
  if (!std::isfinite(c.x0)) return "the abscissa of the first sample is not a finite number";
  if (!c.names.empty() && c.names.size() != c.tracks.size()) return "the tracks' names do not match their number";
  return {};
}

std::string erdHeader(const ErdContent& c) {
  const std::size_t channels = c.tracks.size();
  std::string h = "ERDFILEV2.00\n";
  h += fmt::format("{:7},{:7},{:7},{:7},{:7},{:>13},{:7},\n", channels, c.tracks.front().size(), -1, 1, 5,
                   shortest(c.step), -1);
  h += "TITLE   " + oneLine(c.title) + "\n";
  std::string names = "SHORTNAM", units = "UNITSNAM";
  for (std::size_t t = 0; t < channels; ++t) {
    names += field(c.names.empty() ? "track" + std::to_string(t + 1) : c.names[t]);
    units += field("mm");
  }
  while (names.back() == ' ') names.pop_back();
  while (units.back() == ' ') units.pop_back();
  h += names + "\n" + units + "\nXUNITS  m\n";
  h += "NIWELAK x0_m: " + shortest(c.x0 == 0.0 ? 0.0 : c.x0) + "\n";
  const std::string lines = provenanceCsvLines(c.facts);
  std::size_t at = 0;
  // Each fact line trades its leading "# " for NIWELAK: "# seed: 7" becomes "NIWELAK seed: 7". A
  // last line without a line feed is kept.
  while (at < lines.size()) {
    std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    std::string_view line(lines.data() + at, end - at);
    if (line.starts_with("# ")) line.remove_prefix(2);
    h += "NIWELAK " + std::string(line) + "\n";
    at = end + 1;
  }
  h += "END\n";
  return h;
}

namespace {

// Rows of text, to whatever `emit` hands them on: a buffer at a time.
template <class Emit>
bool rows(const ErdContent& c, Emit emit) {
  std::vector<char> buffer(std::size_t{1} << 20);
  // A height takes at most 24 characters, such as -0.0000 followed by 17 digits, and one blank or
  // line feed. The digit loops of heightText do not look at end, so this bound must grow with any
  // longer format.
  const std::size_t rowBound = c.tracks.size() * 26 + 1;
  std::size_t used = 0;
  const std::size_t points = c.tracks.front().size();
  for (std::size_t n = 0; n < points; ++n) {
    // A buffer without room for a whole row is handed on first, so no row is split between calls.
    // It grows only when a single row exceeds 1 MiB, above 40329 tracks.
    if (buffer.size() - used < rowBound) {
      if (buffer.size() < rowBound) buffer.resize(rowBound);
      if (!emit(buffer.data(), used)) return false;
      used = 0;
    }
    char* p = buffer.data() + used;
    char* const end = buffer.data() + buffer.size();
    for (std::size_t t = 0; t < c.tracks.size(); ++t) {
      if (t > 0) *p++ = ' ';
      p = heightText(p, end, c.tracks[t][n]);
    }
    *p++ = '\n';
    used = static_cast<std::size_t>(p - buffer.data());
  }
  return emit(buffer.data(), used);
}

}  // namespace

std::string writeErd(std::FILE* out, const ErdContent& c) {
  if (std::string why = erdContentProblem(c); !why.empty()) return why;
  const std::string head = erdHeader(c);
  if (std::fwrite(head.data(), 1, head.size(), out) != head.size()) return failure();
  const bool written =
      rows(c, [out](const char* data, std::size_t size) { return std::fwrite(data, 1, size, out) == size; });
  return written ? std::string() : failure();
}

// error is cleared on success. Appending reports no failure, so the result of rows is not looked
// at.
std::string erdText(const ErdContent& c, std::string& error) {
  error = erdContentProblem(c);
  if (!error.empty()) return {};
  std::string text = erdHeader(c);
  rows(c, [&text](const char* data, std::size_t size) {
    text.append(data, size);
    return true;
  });
  return text;
}

std::string erdRestrictions(const GenerationPlan& plan) {
  if (plan.options.realizations != 1) return "an erd file holds one road: generate one realization per file";
  return {};
}

PieceList ErdRoadWriter::pieces(std::uint64_t index, std::span<const TrackHeights> tracks) const {
  // A refusal is a single piece that throws when it is formatted, so the reason surfaces there and
  // not in this call.
  const auto refused = [](std::string why) {
    return PieceList{1, [why = std::move(why)](std::size_t, TextPiece&) { throw std::runtime_error(why); }};
  };
  if (index != 0) return refused("an erd file holds one road: write one realization per file");
  // The header needs the channels' lengths only; the rows are written
  // from the tracks where they lie, lead-in then road.
  ErdContent c;
  const std::size_t points = tracks.empty() ? 0 : tracks.front().leadIn.size() + tracks.front().road.size();
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    if (tracks[t].leadIn.size() + tracks[t].road.size() != points) {
      return refused("the tracks of an ERD file all have the same number of samples");
    }
  }
  // erdContentProblem and erdHeader look at the tracks' sizes alone: the
  // roads themselves, or as many heights as a lead-in and its road, for
  // this while.
  std::vector<double> sized(tracks.empty() || tracks.front().leadIn.empty() ? 0 : points);
  for (const TrackHeights& t : tracks) c.tracks.push_back(sized.empty() ? t.road : std::span<const double>(sized));
  c.step = layout_.step;
  // The channel starts at its lead-in: x0 = 0 with 50 lead-in points at 0.1 m gives -5.
  c.x0 = layout_.leadInPoints > 0 ? layout_.x0 - static_cast<double>(layout_.leadInPoints) * layout_.step : layout_.x0;
  c.facts = layout_.facts;
  const auto seed = textFact(c.facts, "seed");
  const auto roadClass = textFact(c.facts, "road_class");
  // A composed road records no road_class, so its title goes without that part.
  c.title = layout_.seed ? "road generated by niwelak-tool" + (roadClass ? ", " + *roadClass : std::string()) +
                               (seed ? ", seed " + *seed : std::string())
                         : "road heights written by niwelak-tool";
  if (std::string why = erdContentProblem(c); !why.empty()) return refused(why);
  const std::size_t rowBound = tracks.size() * 26 + 1;
  const std::size_t rowsPerPiece = std::max<std::size_t>(1, OUTPUT_PIECE_BYTES / rowBound);
  // Rounded up: 2500 points at 1000 rows a piece make 3 pieces, the last with 500 rows; the header
  // is one more.
  const std::size_t pieces = (points + rowsPerPiece - 1) / rowsPerPiece;
  // The closure keeps the finished header text, so sized may go when this call returns. Of the
  // tracks it copies only the span, so they and their heights must stay in place until the last
  // piece is formatted.
  auto format = [tracks, points, rowBound, rowsPerPiece, head = erdHeader(c)](std::size_t piece, TextPiece& out) {
    if (piece == 0) {
      out.append(head);
      return;
    }
    const std::size_t first = (piece - 1) * rowsPerPiece;
    const std::size_t last = std::min(points, first + rowsPerPiece);
    char* p = out.room((last - first) * rowBound);
    char* const end = p + (last - first) * rowBound;
    for (std::size_t n = first; n < last; ++n) {
      for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (t > 0) *p++ = ' ';
        const std::size_t lead = tracks[t].leadIn.size();
        // The road counts from its own 0 after the lead-in: with 50 lead-in points, row 50 is
        // road[0].
        p = heightText(p, end, n < lead ? tracks[t].leadIn[n] : tracks[t].road[n - lead]);
      }
      *p++ = '\n';
    }
    out.advance(p);
  };
  return {1 + pieces, std::move(format)};
}

}  // namespace niwelak::generate
