#include "library/formats/results_reader.h"
#include "library/formats/quoted_excerpt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "library/formats/results_formats.h"

namespace niwelak::internal {
namespace {

// The most spline intervals a block may announce.  The program always
// writes 1024; the limit only keeps a corrupt count from asking for an
// absurd amount of memory before the file runs out.
constexpr long MAX_INTERVALS = 1 << 20;

struct Failure {
  ReadError error;
};

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

std::string countWord(std::size_t n) {
  static const char* words[] = {"no", "one", "two", "three", "four", "five", "six"};
  return n < std::size(words) ? words[n] : std::to_string(n);
}

// "X1", "X1 and H", "X1, NSPL and H".
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return out;
}

std::string kindOf(FieldType type) { return type == FieldType::Integer ? "whole number" : "number"; }

// What a record holds, in words: its fixed texts quoted as they stand and
// its fields as the numbers they hold, named by `names` (one per field).
std::string describeRecord(const RecordTemplate& t, const std::vector<std::string>& names) {
  std::string text = t.text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (t.fields.empty()) return text.empty() ? "an empty line" : "the text \"" + text + "\"";

  // Fields with nothing but blanks between them: the numbers alone.
  bool onlyNumbers = true;
  std::size_t pos = 0;
  for (const FieldSlot& f : t.fields) {
    const std::size_t at = static_cast<std::size_t>(f.column - 1);
    if (t.text.substr(pos, at - pos).find_first_not_of(' ') != std::string::npos) onlyNumbers = false;
    pos = at + static_cast<std::size_t>(f.width);
  }
  if (t.text.substr(pos).find_first_not_of(' ') != std::string::npos) onlyNumbers = false;
  if (onlyNumbers) {
    bool oneKind = true;
    for (const FieldSlot& f : t.fields) oneKind = oneKind && kindOf(f.type) == kindOf(t.fields.front().type);
    if (t.fields.size() == 1) return "a " + kindOf(t.fields.front().type) + " " + names.front();
    return (oneKind ? countWord(t.fields.size()) + " " + kindOf(t.fields.front().type) + "s " : "the numbers ") +
           joined(names);
  }

  std::vector<std::string> parts;
  pos = 0;
  for (std::size_t i = 0; i < t.fields.size(); ++i) {
    const FieldSlot& f = t.fields[i];
    const std::size_t at = static_cast<std::size_t>(f.column - 1);
    std::string literal = t.text.substr(pos, at - pos);
    while (!literal.empty() && literal.back() == ' ') literal.pop_back();
    if (literal.find_first_not_of(' ') != std::string::npos) parts.push_back("the text \"" + literal + "\"");
    parts.push_back("a " + kindOf(f.type) + " " + names[i]);
    pos = at + static_cast<std::size_t>(f.width);
  }
  std::string tail = t.text.substr(pos);
  while (!tail.empty() && tail.back() == ' ') tail.pop_back();
  if (tail.find_first_not_of(' ') != std::string::npos) parts.push_back("the text \"" + tail + "\"");
  return joined(parts);
}

// Control characters and bytes beyond ASCII shown as escapes, so a message
// about a damaged line stays one readable line.
std::string printable(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

class BlockReader {
 public:
  BlockReader(const std::vector<std::string_view>& lines, ResultsFile& file) : lines_(lines), file_(file) {}

  std::size_t position() const { return next_; }
  bool atEnd() const { return next_ >= lines_.size(); }
  std::size_t linesLeft() const { return lines_.size() - next_; }
  bool onlyBlankLinesLeft() const {
    for (std::size_t i = next_; i < lines_.size(); ++i)
      if (lines_[i].find_first_not_of(' ') != std::string_view::npos) return false;
    return true;
  }

  ResultsBlock block() {
    namespace formats = results_formats;
    ResultsBlock b;
    b.firstLine = lineNumber();
    statement(formats::FIRST_LINE, "the first line of a block", {{"X1", &b.X1}, {"NSPL", &b.NSPL}, {"H", &b.H}});
    if (!b.NSPL.known() || b.NSPL.value < 1 || b.NSPL.value > MAX_INTERVALS) {
      fail(b.NSPL.line, "NSPL in columns 24-29 must be a count of spline intervals from 1 to " +
                            std::to_string(MAX_INTERVALS) + ", found " +
                            quotedExcerpt(fieldText(b.NSPL), 0, printable));
    }
    const int n = b.NSPL.asInteger();
    // Room for what the text can hold, not for what its count claims: a
    // short file with a large count would otherwise take the memory of a
    // million intervals before it runs out.
    b.WPRDX.reserve(std::min(static_cast<std::size_t>(n), linesLeft()));
    for (int k = 1; k <= n; ++k) {
      SplineInterval& s = b.WPRDX.emplace_back();
      s.line = lineNumber();
      const std::string i = "(" + std::to_string(k) + ")";
      statement(formats::SPLINE_LINE,
                "the spline coefficients of interval " + std::to_string(k) + " of " + std::to_string(n),
                {{"AK" + i, &s.AK}, {"BK" + i, &s.BK}, {"CK" + i, &s.CK}, {"DK" + i, &s.DK}});
    }
    statement(formats::SPLINE_CAPTION, "the caption below the spline table", {});
    statement(formats::X1_AND_SLA, "the X1 and SLA lines", {{"X1", &b.X1again}, {"SLA", &b.SLA}});
    statement(formats::STEP, "the step line", {{"H", &b.Hagain}});
    statement(formats::STATISTICS_HEADING, "the heading of the profile statistics", {});
    statement(formats::STATISTICS, "the profile statistics",
              {{"mean", &b.mean},
               {"standard deviation", &b.standardDeviation},
               {"minimum", &b.minimum},
               {"maximum", &b.maximum}});
    statement(formats::PROFILE_HEADING, "the heading of the profile", {});
    b.profile.reserve(std::min(static_cast<std::size_t>(n), linesLeft()));
    for (int i = 1; i <= n; ++i) {
      ProfileNode& p = b.profile.emplace_back();
      p.line = lineNumber();
      const std::string k = "(" + std::to_string(i) + ")";
      statement(formats::PROFILE_LINE,
                "the abscissa and height of node " + std::to_string(i) + " of " + std::to_string(n) + " of the profile",
                {{"XOD" + k, &p.XOD}, {"X" + k, &p.X}});
    }
    statement(formats::SUMMARY_HEADING, "the heading of the summary", {});
    statement(formats::IST_LINE, "the IST line", {{"IST", &b.IST}});
    if (b.IST.known() ? b.IST.value == 0 : startsWith(" IFILTR =")) {
      b.IFILTR.emplace();
      statement(formats::IFILTR_LINE, "the IFILTR line", {{"IFILTR", &*b.IFILTR}});
    }
    statement(formats::SLA_LINE, "the SLA lines of the summary", {{"SLA", &b.SLAagain}});
    statement(formats::GRID, "the grid parameters",
              {{"NX", &b.NX}, {"NY", &b.NY}, {"DEX", &b.DEX}, {"DEY", &b.DEY}, {"ALX", &b.ALX}, {"ALY", &b.ALY}});
    if (b.IST.known() ? b.IST.value == 0 : startsWith(" Realizacja wygenerowana")) {
      StatisticalDescription& d = b.statistical.emplace();
      statement(formats::STATISTICAL_DESCRIPTION, "the statistical description",
                {{"NRKOD", &d.NRKOD},
                 {"WE", &d.WE},
                 {"GWM0", &d.GWM0},
                 {"WKO", &d.WKO},
                 {"ND", &d.ND},
                 {"DOMEGA", &d.DOMEGA},
                 {"WL", &d.WL},
                 {"WU", &d.WU},
                 {"DF2", &d.DF2},
                 {"OMODD", &d.OMODD},
                 {"OMODG", &d.OMODG}});
    }
    statement(formats::ROAD_CODES, "the table of road codes", {});
    b.lastLine = lineNumber() - 1;
    return b;
  }

 private:
  struct Target {
    std::string name;
    FieldValue* field;
  };

  const std::vector<std::string_view>& lines_;
  ResultsFile& file_;
  std::size_t next_ = 0;

  int lineNumber() const { return static_cast<int>(next_) + 1; }

  [[noreturn]] void fail(int line, std::string message) { throw Failure{{line, std::move(message)}}; }

  bool startsWith(std::string_view prefix) const {
    return !atEnd() && lines_[next_].substr(0, prefix.size()) == prefix;
  }

  std::string fieldText(const FieldValue& f) const {
    const std::string_view line = lines_[static_cast<std::size_t>(f.line - 1)];
    const std::size_t at = static_cast<std::size_t>(f.column - 1);
    return at < line.size() ? std::string(line.substr(at, static_cast<std::size_t>(f.width))) : std::string();
  }

  // The records of one output statement, from its format text.  The
  // expansion of each text is made once and shared by every reading; a
  // library caller may read files on several threads at once, hence the
  // lock (a map's entries stay where they are once inserted).
  void statement(std::string_view format, const std::string& what, std::vector<Target> targets) {
    static std::mutex guard;
    static std::map<const char*, std::vector<RecordTemplate>> expanded;
    const std::vector<RecordTemplate>* found = nullptr;
    {
      std::lock_guard lock(guard);
      auto at = expanded.find(format.data());
      if (at == expanded.end()) at = expanded.emplace(format.data(), expandFormat(format)).first;
      found = &at->second;
    }
    const std::vector<RecordTemplate>& records = *found;
    std::size_t target = 0;
    for (const RecordTemplate& t : records) {
      record(t, what, targets, target);
    }
  }

  void record(const RecordTemplate& t, const std::string& what, std::vector<Target>& targets, std::size_t& target) {
    // The names of this record's fields, for the messages.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
      names.push_back(target + i < targets.size() ? targets[target + i].name : std::string("a value"));
    }
    const auto expected = [&] { return "expected " + describeRecord(t, names) + ", " + what; };
    if (atEnd()) {
      // Empty records that close the last block may be lost when a file is
      // copied or edited; nothing is missing with them.
      if (t.fields.empty() && t.text.find_first_not_of(' ') == std::string::npos) return;
      fail(lineNumber(), "the file ends here; " + expected());
    }
    const int number = lineNumber();
    const std::string_view line = lines_[next_++];
    // Only the template's width of the line is compared field by field; a
    // damaged line of any length costs no copy of the rest.
    std::string padded(line.substr(0, t.text.size()));
    if (padded.size() < t.text.size()) padded.append(t.text.size() - padded.size(), ' ');
    std::size_t f = 0;
    for (std::size_t c = 0; c < t.text.size(); ++c) {
      if (f < t.fields.size() && c == static_cast<std::size_t>(t.fields[f].column - 1)) {
        const FieldSlot& slot = t.fields[f];
        const std::string_view text = std::string_view(padded).substr(c, static_cast<std::size_t>(slot.width));
        FieldParse parsed = parseField(text, slot, number);
        const std::string& name = names[f];
        if (!parsed.error.empty()) {
          fail(number, "expected " + parsed.error + " (" + name + ") in columns " + std::to_string(slot.column) +
                           "-" + std::to_string(slot.column + slot.width - 1) + " of " + what + ", found " +
                           quotedExcerpt(text, 0, printable));
        }
        if (!parsed.field.known()) {
          file_.unreadable.push_back({number, slot.column, name, parsed.field.state});
        }
        if (target < targets.size()) *targets[target].field = parsed.field;
        ++target;
        c += static_cast<std::size_t>(slot.width) - 1;
        ++f;
        continue;
      }
      if (padded[c] != t.text[c]) {
        fail(number, expected() + "; found " + quotedExcerpt(line, c, printable) + " (first difference in column " +
                         std::to_string(c + 1) + ")");
      }
    }
    if (line.size() > t.text.size() && line.find_first_not_of(' ', t.text.size()) != std::string_view::npos) {
      fail(number, expected() + ", and nothing after column " + std::to_string(t.text.size()) +
                       "; found a longer line " + quotedExcerpt(line, t.text.size(), printable));
    }
  }
};

}  // namespace

ResultsFile readResultsFile(std::string_view text) {
  ResultsFile file;
  const std::vector<std::string_view> lines = splitLines(text);
  BlockReader reader(lines, file);
  try {
    if (reader.onlyBlankLinesLeft()) {
      throw Failure{{1, "the file holds no block: expected the numbers X1, NSPL and H, the first line of a block"}};
    }
    do {
      file.blocks.push_back(reader.block());
    } while (!reader.onlyBlankLinesLeft());
  } catch (const Failure& failure) {
    file.error = failure.error;
  }
  return file;
}

ResultsFile readResultsFileAt(const std::string& path) {
  ResultsFile file;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    file.error = ReadError{0, "is a directory, not a results file"};
    return file;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    file.error = ReadError{0, std::string("cannot open it: ") + std::strerror(errno)};
    return file;
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) {
    file.error = ReadError{0, "cannot read it"};
    return file;
  }
  return readResultsFile(content.str());
}

}  // namespace niwelak::internal
