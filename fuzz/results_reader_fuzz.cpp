// Reads arbitrary text as a results file.  Surviving it is not enough: what
// the reader returns must be what it promises to whoever reads a file a user
// handed them.
//
// - Every block has NSPL spline intervals and NSPL profile nodes, the blocks
//   follow one another line by line from line 1, and each number stands
//   where the block says it does: inside its own line, in the order of the
//   layout, and worth what its printed digits are worth (read again here with
//   strtod and strtoll).  A field without a number is asterisks or signs all
//   over, and is listed among the unreadable fields.
// - An error names a line of the text (or the one after it when the text
//   ends early), after the blocks kept, in one line of plain text.
// - Blank lines alone end a file; anything else after the last block is an
//   error.
// - Reading does not depend on anything but the text: the same text, or the
//   same lines ended with CR LF instead of LF, read the same.
// - A block does not depend on what follows it: the text up to the end of
//   the last block read holds exactly those blocks, and the first lines of a
//   text followed by anything keep every block that lay within them.
//
// Each input is checked against the first group and one of the others,
// chosen by its length, so that a run covers all of them at about twice the
// cost of one reading.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "library/formats/results_reader.h"

namespace {

using niwelak::fuzz::fail;
using niwelak::internal::FieldState;
using niwelak::internal::FieldValue;
using niwelak::internal::readResultsFile;
using niwelak::internal::ResultsBlock;
using niwelak::internal::ResultsFile;
using niwelak::internal::UnreadableField;

// The largest count of spline intervals the reader accepts.
constexpr double MAX_INTERVALS = 1 << 20;

// The lines as the reader's contract defines them: ended by LF, one CR
// before it dropped, the last one possibly unterminated.
struct Lines {
  std::vector<std::string_view> text;
  std::vector<std::size_t> end;  // offset just past each line's terminator
};

Lines splitLines(std::string_view text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t stop = lf == std::string_view::npos ? text.size() : lf;
    std::size_t last = stop;
    if (last > start && text[last - 1] == '\r') --last;
    lines.text.push_back(text.substr(start, last - start));
    start = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.end.push_back(start);
  }
  return lines;
}

bool blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

bool printableText(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c >= 0x7F) return false;
  return true;
}

std::string where(int line, int column) { return "line " + std::to_string(line) + ", column " + std::to_string(column); }

// Every number of a block in the order the block prints them, with its name
// (and index, from 1, or 0) and whether the layout gives it as an integer.
template <class F>
void forEachField(const ResultsBlock& b, F&& f) {
  f("X1", 0, b.X1, false);
  f("NSPL", 0, b.NSPL, true);
  f("H", 0, b.H, false);
  for (std::size_t k = 0; k < b.WPRDX.size(); ++k) {
    const int i = static_cast<int>(k + 1);
    f("AK", i, b.WPRDX[k].AK, false);
    f("BK", i, b.WPRDX[k].BK, false);
    f("CK", i, b.WPRDX[k].CK, false);
    f("DK", i, b.WPRDX[k].DK, false);
  }
  f("X1 again", 0, b.X1again, false);
  f("SLA", 0, b.SLA, false);
  f("H again", 0, b.Hagain, false);
  f("mean", 0, b.mean, false);
  f("standard deviation", 0, b.standardDeviation, false);
  f("minimum", 0, b.minimum, false);
  f("maximum", 0, b.maximum, false);
  for (std::size_t k = 0; k < b.profile.size(); ++k) {
    const int i = static_cast<int>(k + 1);
    f("XOD", i, b.profile[k].XOD, false);
    f("X", i, b.profile[k].X, false);
  }
  f("IST", 0, b.IST, true);
  if (b.IFILTR) f("IFILTR", 0, *b.IFILTR, true);
  f("SLA again", 0, b.SLAagain, false);
  f("NX", 0, b.NX, true);
  f("NY", 0, b.NY, true);
  f("DEX", 0, b.DEX, false);
  f("DEY", 0, b.DEY, false);
  f("ALX", 0, b.ALX, false);
  f("ALY", 0, b.ALY, false);
  if (b.statistical) {
    const auto& d = *b.statistical;
    f("NRKOD", 0, d.NRKOD, true);
    f("WE", 0, d.WE, false);
    f("GWM0", 0, d.GWM0, false);
    f("WKO", 0, d.WKO, false);
    f("ND", 0, d.ND, true);
    f("DOMEGA", 0, d.DOMEGA, false);
    f("WL", 0, d.WL, false);
    f("WU", 0, d.WU, false);
    f("DF2", 0, d.DF2, false);
    f("OMODD", 0, d.OMODD, false);
    f("OMODG", 0, d.OMODG, false);
  }
}

std::string fieldName(const char* name, int index) {
  return index == 0 ? std::string(name) : std::string(name) + "(" + std::to_string(index) + ")";
}

char stateCharacter(FieldState state) {
  switch (state) {
    case FieldState::Asterisks:
      return '*';
    case FieldState::PlusInfinity:
      return '+';
    case FieldState::MinusInfinity:
      return '-';
    case FieldState::NotANumber:
      return '?';
    case FieldState::Number:
      break;
  }
  return 0;
}

std::string bits(double v) {
  char text[32];
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(b));
  return text;
}

// All that a reading returns, as text, to show where two readings differ.
std::string describe(const ResultsBlock& b, bool withLastLine = true) {
  std::string s = "block " + std::to_string(b.firstLine) + "-" + (withLastLine ? std::to_string(b.lastLine) : "?");
  forEachField(b, [&s](const char* name, int index, const FieldValue& v, bool) {
    s += "\n" + fieldName(name, index) + " " + std::to_string(v.line) + ":" + std::to_string(v.column) + ":" +
         std::to_string(v.width) + " " + std::to_string(static_cast<int>(v.state)) + " " + bits(v.value) + " " +
         bits(v.halfUnit);
  });
  for (const auto& s2 : b.WPRDX) s += " s" + std::to_string(s2.line);
  for (const auto& p : b.profile) s += " p" + std::to_string(p.line);
  return s + "\n";
}

std::string describe(const UnreadableField& u) {
  return "unreadable " + u.name + " " + where(u.line, u.column) + " " + std::to_string(static_cast<int>(u.state)) +
         "\n";
}

std::string describe(const ResultsFile& f) {
  std::string s;
  for (const ResultsBlock& b : f.blocks) s += describe(b);
  for (const UnreadableField& u : f.unreadable) s += describe(u);
  if (f.error) s += "error " + std::to_string(f.error->line) + ": " + f.error->message + "\n";
  return s;
}

// The same as raw bytes, cheap enough to make for every reading.
class Digest {
 public:
  void add(const void* p, std::size_t n) { bytes_.append(static_cast<const char*>(p), n); }
  void add(int v) { add(&v, sizeof v); }
  void add(double v) { add(&v, sizeof v); }
  void add(std::string_view s) {
    add(static_cast<int>(s.size()));
    add(s.data(), s.size());
  }
  void add(const ResultsBlock& b, bool withLastLine = true) {
    add(b.firstLine);
    add(withLastLine ? b.lastLine : 0);
    forEachField(b, [this](const char*, int, const FieldValue& v, bool) {
      add(v.line);
      add(v.column);
      add(v.width);
      add(static_cast<int>(v.state));
      add(v.value);
      add(v.halfUnit);
    });
    for (const auto& s : b.WPRDX) add(s.line);
    for (const auto& p : b.profile) add(p.line);
  }
  void add(const UnreadableField& u) {
    add(u.line);
    add(u.column);
    add(static_cast<int>(u.state));
    add(u.name);
  }
  void add(const ResultsFile& f) {
    add(static_cast<int>(f.blocks.size()));
    for (const ResultsBlock& b : f.blocks) add(b);
    add(static_cast<int>(f.unreadable.size()));
    for (const UnreadableField& u : f.unreadable) add(u);
    add(f.error ? f.error->line : -1);
    if (f.error) add(f.error->message);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

template <class T>
std::string digest(const T& t) {
  Digest d;
  d.add(t);
  return d.bytes();
}

template <class Message>
void check(bool ok, Message&& message) {
  if (!ok) fail(message());
}

// The number a field's text holds, read without the reader's own code.
bool readBack(std::string_view text, bool integer, double& value) {
  const std::string s(text);
  const char* begin = s.c_str();
  while (*begin == ' ') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  errno = 0;
  if (integer) {
    if (s.find('.') != std::string::npos) return false;
    value = static_cast<double>(std::strtoll(begin, &end, 10));
  } else {
    if (s.find('.') == std::string::npos) return false;
    value = std::strtod(begin, &end);
  }
  return errno == 0 && *end == '\0';
}

void checkBlock(const ResultsBlock& b, const Lines& lines, const ResultsFile& file, std::size_t& unreadableSeen) {
  const auto name = [&b] { return "block at line " + std::to_string(b.firstLine); };
  check(b.NSPL.known() && b.NSPL.value >= 1 && b.NSPL.value <= MAX_INTERVALS &&
            b.NSPL.value == std::floor(b.NSPL.value),
        [&] { return name() + ": NSPL is not a count of intervals"; });
  const auto n = static_cast<std::size_t>(b.NSPL.value);
  check(b.WPRDX.size() == n && b.profile.size() == n, [&] {
    return name() + ": " + std::to_string(b.WPRDX.size()) + " spline intervals and " +
           std::to_string(b.profile.size()) + " profile nodes for NSPL " + std::to_string(n);
  });
  check(b.firstLine >= 1 && b.firstLine < b.lastLine && b.lastLine <= static_cast<int>(lines.text.size()), [&] {
    return name() + ": lines " + std::to_string(b.firstLine) + "-" + std::to_string(b.lastLine) + " of a text of " +
           std::to_string(lines.text.size());
  });
  check(b.X1.line == b.firstLine, [&] { return name() + ": X1 is not on the block's first line"; });
  for (std::size_t k = 0; k < n; ++k) {
    const auto& s = b.WPRDX[k];
    check(s.line == b.firstLine + 1 + static_cast<int>(k) && s.AK.line == s.line && s.BK.line == s.line &&
              s.CK.line == s.line && s.DK.line == s.line,
          [&] { return name() + ": spline interval " + std::to_string(k + 1) + " is not on its line"; });
  }
  for (std::size_t k = 0; k < n; ++k) {
    const auto& p = b.profile[k];
    check(p.line == b.profile[0].line + static_cast<int>(k) && p.line > b.WPRDX.back().line &&
              p.XOD.line == p.line && p.X.line == p.line,
          [&] { return name() + ": profile node " + std::to_string(k + 1) + " is not on its line"; });
  }
  if (b.IST.known()) {
    const bool statistical = b.IST.value == 0;
    check(b.IFILTR.has_value() == statistical && b.statistical.has_value() == statistical,
          [&] { return name() + ": the IFILTR line and the statistical description do not follow IST"; });
  }

  int lastLine = 0, lastEnd = 0;
  forEachField(b, [&](const char* field, int index, const FieldValue& v, bool integer) {
    const auto at = [&] { return name() + ", " + fieldName(field, index) + " at " + where(v.line, v.column); };
    check(v.line >= b.firstLine && v.line <= b.lastLine && v.width >= 1 && v.column >= 1,
          [&] { return at() + ": outside its block"; });
    check(v.line > lastLine || (v.line == lastLine && v.column >= lastEnd),
          [&] { return at() + ": out of the order of the layout"; });
    lastLine = v.line;
    lastEnd = v.column + v.width;
    const std::string_view line = lines.text[static_cast<std::size_t>(v.line - 1)];
    check(static_cast<std::size_t>(v.column - 1 + v.width) <= line.size(),
          [&] { return at() + ": beyond the end of its line"; });
    const std::string_view text = line.substr(static_cast<std::size_t>(v.column - 1), static_cast<std::size_t>(v.width));
    if (v.known()) {
      double value = 0.0;
      check(readBack(text, integer, value) && value == v.value,
            [&] { return at() + ": \"" + std::string(text) + "\" read as " + bits(v.value); });
      check(std::isfinite(v.halfUnit) && v.halfUnit >= 0.0 && (!integer || v.halfUnit == 0.0),
            [&] { return at() + ": precision " + bits(v.halfUnit); });
      return;
    }
    const char c = stateCharacter(v.state);
    check(c != 0 && text.find_first_not_of(c) == std::string_view::npos && (!integer || c == '*'),
          [&] { return at() + ": \"" + std::string(text) + "\" for a field without a number"; });
    // Reported among the unreadable fields, in the order of the text.
    const bool reported = unreadableSeen < file.unreadable.size() &&
                          file.unreadable[unreadableSeen].line == v.line &&
                          file.unreadable[unreadableSeen].column == v.column &&
                          file.unreadable[unreadableSeen].state == v.state;
    check(reported, [&] {
      return at() + ": not the next unreadable field reported" +
             (unreadableSeen < file.unreadable.size() ? ", " + describe(file.unreadable[unreadableSeen])
                                                      : std::string(", none is left"));
    });
    ++unreadableSeen;
  });
}

// What every reading must hold, whatever the text.
void checkReading(const ResultsFile& file, const Lines& lines) {
  const int count = static_cast<int>(lines.text.size());
  std::size_t unreadableSeen = 0;
  for (std::size_t i = 0; i < file.blocks.size(); ++i) {
    const ResultsBlock& b = file.blocks[i];
    const int expectedFirst = i == 0 ? 1 : file.blocks[i - 1].lastLine + 1;
    check(b.firstLine == expectedFirst, [&] {
      return "block " + std::to_string(i + 1) + " starts on line " + std::to_string(b.firstLine) + ", not " +
             std::to_string(expectedFirst);
    });
    checkBlock(b, lines, file, unreadableSeen);
  }
  const int afterBlocks = file.blocks.empty() ? 0 : file.blocks.back().lastLine;

  // The rest of the unreadable fields lie in the block that failed.
  for (std::size_t i = unreadableSeen; i < file.unreadable.size(); ++i) {
    const UnreadableField& u = file.unreadable[i];
    const auto at = [&] { return describe(u); };
    check(file.error.has_value(), [&] { return at() + ": beyond the last block of a file read whole"; });
    check(u.line > afterBlocks && u.line <= file.error->line && u.line <= count,
          [&] { return at() + ": outside the block that failed"; });
    if (i > unreadableSeen) {
      const UnreadableField& p = file.unreadable[i - 1];
      check(u.line > p.line || (u.line == p.line && u.column > p.column),
            [&] { return at() + ": out of the order of the text"; });
    }
    check(!u.name.empty() && printableText(u.name), [&] { return at() + ": no printable name"; });
    const std::string_view line = lines.text[static_cast<std::size_t>(u.line - 1)];
    const char c = stateCharacter(u.state);
    check(u.column >= 1 && static_cast<std::size_t>(u.column) <= line.size() && c != 0 &&
              line[static_cast<std::size_t>(u.column - 1)] == c,
          [&] { return at() + ": the text there is no field without a number"; });
  }

  if (!file.error) {
    check(!file.blocks.empty(), [] { return std::string("no block and no error"); });
    for (int l = afterBlocks + 1; l <= count; ++l) {
      check(blank(lines.text[static_cast<std::size_t>(l - 1)]),
            [&] { return "line " + std::to_string(l) + " after the last block is neither blank nor an error"; });
    }
    return;
  }
  const auto& e = *file.error;
  const auto at = [&] { return "error at line " + std::to_string(e.line) + " (" + e.message + ")"; };
  check(e.line >= 1 && e.line <= count + 1,
        [&] { return at() + ": outside a text of " + std::to_string(count) + " lines"; });
  check(e.line > afterBlocks, [&] { return at() + ": inside a block kept"; });
  check(!e.message.empty() && printableText(e.message), [&] {
    return "error at line " + std::to_string(e.line) + ": the message is not one line of plain text";
  });
  if (e.message.rfind("the file ends here", 0) == 0) {
    check(e.line == count + 1, [&] { return at() + ": the text goes on"; });
  }
}

// Fails with the first difference of two readings shown as text.
template <class T>
void requireSame(const T& a, const T& b, const std::string& what) {
  if (digest(a) == digest(b)) return;
  const std::string x = describe(a), y = describe(b);
  std::size_t at = 0;
  while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
  const std::size_t from = at > 300 ? at - 300 : 0;
  fail(what + "; the first difference comes after\n" + x.substr(from, at - from) + "\n--- one reads:\n" +
       x.substr(at, 300) + "\n--- the other:\n" + y.substr(at, 300));
}

std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Some text to follow the first lines of the input: nothing, blank lines,
// the input's own first lines (the start of a further block), or the
// input's last bytes.
std::string followingText(std::string_view text) {
  const unsigned char pick = text.empty() ? 0 : static_cast<unsigned char>(text[text.size() / 2]);
  switch (pick % 4) {
    case 0:
      return {};
    case 1:
      return "\r\n  \r\n\n";
    case 2:
      return std::string(text.substr(0, 400));
    default:
      return std::string(text.substr(text.size() - std::min<std::size_t>(text.size(), 64)));
  }
}

void checkAgainstOtherReadings(std::string_view text, const ResultsFile& file, const Lines& lines) {
  switch (text.size() % 3) {
    case 0: {
      // The same lines ended with CR LF, or the same text once more.
      requireSame(file, readResultsFile(withCrLf(text)), "the text read differently with CR LF");
      break;
    }
    case 1: {
      // Up to the end of the last block read: those blocks and no error.
      if (file.blocks.empty()) break;
      const int last = file.blocks.back().lastLine;
      const ResultsFile prefix = readResultsFile(text.substr(0, lines.end[static_cast<std::size_t>(last - 1)]));
      ResultsFile expected;
      expected.blocks = file.blocks;
      for (const UnreadableField& u : file.unreadable)
        if (u.line <= last) expected.unreadable.push_back(u);
      requireSame(expected, prefix,
                  "the text up to line " + std::to_string(last) + ", the end of its last block, read differently");
      break;
    }
    default: {
      // The first lines followed by anything keep every block within them,
      // and an error found within them stays what it was.
      const int count = static_cast<int>(lines.text.size());
      if (count == 0) break;
      const int keep = 1 + static_cast<int>(static_cast<unsigned char>(text[0]) * static_cast<unsigned>(count) / 256);
      std::string changed(text.substr(0, lines.end[static_cast<std::size_t>(keep - 1)]));
      // The last line kept gets its terminator; a CR that ends the text
      // without an LF already counts as the first half of one.
      if (changed.back() == '\r') {
        changed += '\n';
      } else if (changed.back() != '\n') {
        changed += "\r\n";
      }
      const std::string follow = followingText(text);
      changed += follow;
      const ResultsFile other = readResultsFile(changed);
      const std::string what = "the first " + std::to_string(keep) + " lines followed by " +
                               std::to_string(follow.size()) + " other bytes";
      // After a block the reader looks ahead for anything but blank lines
      // to decide whether another block follows, so an error there stays
      // only while the lines kept still hold something that is not blank.
      const int afterBlocks = file.blocks.empty() ? 0 : file.blocks.back().lastLine;
      bool somethingAfter = false;
      for (int l = afterBlocks + 1; l <= keep && !somethingAfter; ++l)
        somethingAfter = !blank(lines.text[static_cast<std::size_t>(l - 1)]);
      if (file.error && file.error->line <= keep && somethingAfter) {
        requireSame(file, other, what + " read differently, though the error lies within them");
        break;
      }
      // A block that ends the text may have lost the blank lines that close
      // it; what follows it then stands in their place.
      std::size_t within = 0;
      while (within < file.blocks.size() && file.blocks[within].lastLine <= keep &&
             (follow.empty() || file.blocks[within].lastLine < count))
        ++within;
      check(other.blocks.size() >= within, [&] { return what + " lost a block that lay within them"; });
      for (std::size_t i = 0; i < within; ++i) {
        requireSame(file.blocks[i], other.blocks[i], what + " changed block " + std::to_string(i + 1));
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ResultsFile file = readResultsFile(text);
  const Lines lines = splitLines(text);
  checkReading(file, lines);
  checkAgainstOtherReadings(text, file, lines);
  return 0;
}
