/*
 * Builds the options that the subcommands share and turns what was typed into values the library
 * can use. The add functions bind an option to a variable of the caller by reference, so that
 * variable must outlive the parse. Validators refuse bad words and counts during parsing, whereas
 * a band and the input options are kept as typed and converted afterwards by parseBand and
 * readOptionsOf. The value names and defaults set here are what ToolFormatter later lays out as
 * help text.
 */
#include "tool/commands/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "tool/commands/commands.h"

namespace niwelak::tool {
namespace {

// Decimal digits that fit 64 bits.  The parser's own unsigned conversion
// would take "-1" as the largest count and let 2^64 wrap round to 0.
template <typename T>
CLI::Validator wholeNumberUpTo() {
  // A validator returns an empty string to accept the text and a message to refuse it. This one
  // only tests; the parser converts the text itself afterwards.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        T value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // Requiring the scan to stop at the end refuses trailing characters: "12x" parses as 12
        // but stops at the x. A number too large for T sets the error, as 2^64 does for 64 bits.
        if (text.empty() || error != std::errc() || stop != end) {
          return "takes a whole number from 0 to " + std::to_string(std::numeric_limits<T>::max()) + ", not '" +
                 text + "'";
        }
        return {};
      },
      "");
}

CLI::Validator oneOf(const std::vector<std::string>& choices) {
  std::string listed;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // Joins the words as in a sentence: m, mm, in, ft become "m, mm, in or ft", and two choices
    // become "a or b".
    listed += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
  }
  return CLI::Validator(
      [choices, listed](std::string& text) -> std::string {
        // The comparison is exact, so "MM" is not taken for "mm".
        for (const std::string& c : choices) {
          if (text == c) return {};
        }
        return "takes " + listed + ", not '" + text + "'";
      },
      "");
}

// Lines of at most `width` characters, broken at blanks.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // The 1 counts the blank that would join the word to the line. A word longer than `width` is
    // never cut: it stands on a line of its own and runs over.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  // The last line is still pending when the text ends; an empty text gives no lines at all.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Replaces the parser's layout of options and subcommands with names on the left and a wrapped
// description in a fixed column on the right.
class ToolFormatter : public CLI::Formatter {
 public:
  ToolFormatter() { column_width(OPTION_COLUMN); }

  // A positional shows its name alone; an option its value name and
  // default.  Which options go together is said in the descriptions.
  std::string make_option_opts(const CLI::Option* opt) const override {
    // A type size of 0 marks a flag, which takes no value and so has no value name to show.
    if (opt->get_positional() || opt->get_type_size() == 0) return {};
    std::string out = " " + opt->get_type_name();
    // Options that captured a default get it here, as in "LENGTH=0.1"; without one, the
    // description has to say what happens.
    if (!opt->get_default_str().empty()) out += "=" + opt->get_default_str();
    if (opt->get_required()) out += " (required)";
    return out;
  }

  // The description wrapped beside the names, so that a help text reads
  // on an ordinary terminal.
  std::string make_option(const CLI::Option* opt, bool is_positional) const override {
    return entry(make_option_name(opt, is_positional) + make_option_opts(opt), make_option_desc(opt), OPTION_COLUMN);
  }

  std::string make_subcommand(const CLI::App* sub) const override {
    return entry(sub->get_display_name(true), sub->get_description(), SUBCOMMAND_COLUMN);
  }

 private:
  static constexpr std::size_t OPTION_COLUMN = 32;
  static constexpr std::size_t SUBCOMMAND_COLUMN = 12;
  static constexpr std::size_t LINE_WIDTH = 110;

  static std::string entry(const std::string& left, const std::string& description, std::size_t column) {
    std::string out = "  " + left;
    const std::string indent(column + 2, ' ');
    std::size_t used = out.size();
    // The text column starts after column + 2 characters, and at least one blank must separate it
    // from the names. With a column of 32, names of up to 31 characters share the line with the
    // description; from 32 on, the description starts on the next line.
    if (used + 1 > indent.size()) {
      out += "\n";
      used = 0;
    }
    bool first = true;
    for (const std::string& line : wrapped(description, LINE_WIDTH - indent.size())) {
      if (!first) out += "\n";
      // The first line is padded only by what the names left free: "--step LENGTH" takes 15
      // characters with its margin, so 19 blanks bring it to 34. After a break `used` is 0 and the
      // padding is the full indent.
      out += first ? std::string(indent.size() - used, ' ') + line : indent + line;
      first = false;
    }
    return out + "\n";
  }
};

}  // namespace

CLI::App* addCommand(CLI::App& app, const std::string& name, const std::string& description,
                     const std::vector<Example>& examples, const std::string& note) {
  CLI::App* command = app.add_subcommand(name, description);
  // The note is part of the footer, since that is what places it above the examples.
  std::string footer = note.empty() ? "" : note + "\n\n";
  footer += "Examples:";
  for (const Example& e : examples) {
    footer += "\n  niwelak-tool " + e.arguments + "\n      " + e.what;
  }
  command->footer(footer);
  return command;
}

CLI::Option* addFileArgument(CLI::App& command, std::string& path, const std::string& what) {
  return command.add_option(FILE_VALUE, path, what)->required()->type_name(FILE_VALUE);
}

CLI::Option* addOutputOption(CLI::App& command, std::string& output, const std::string& what, bool required) {
  // The rules for the path follow in both cases, but the default is named only where leaving the
  // option out is allowed.
  std::string text = what + (required ? "; " : " (default: standard output); ") + OUTPUT_PATH_RULES;
  CLI::Option* o = command.add_option("-o,--output", output, text)->type_name(FILE_VALUE);
  if (required) o->required();
  return o;
}

CLI::Option* addLengthOption(CLI::App& command, const std::string& names, double& value, const std::string& what) {
  // The default is captured from the variable at this moment, so it must hold its default before
  // the call. The same goes for the other helpers that capture one.
  return command.add_option(names, value, what)->type_name(LENGTH_VALUE)->capture_default_str();
}

CLI::Option* addLengthOption(CLI::App& command, const std::string& names, std::optional<double>& value,
                             const std::string& what) {
  // No default is captured here: the optional stays empty when the option is not given, which lets
  // the caller tell that apart from a typed value.
  return command.add_option(names, value, what)->type_name(LENGTH_VALUE);
}

void addRepairOptions(CLI::App& command, niwelak::RepairOptions& repair) {
  // The callback keeps a reference to `repair`, which must therefore still exist when the command
  // line is parsed.
  command
      .add_option_function<std::string>(
          "--resample",
          [&repair](const std::string& how) {
            // The membership check below has already refused other words by the time this runs, so
            // anything but "spline" is "linear".
            repair.resampling = how == "spline" ? niwelak::Resampling::Spline : niwelak::Resampling::Linear;
          },
          "how uneven x is resampled to an even step, and gaps bridged: linear, or spline (not-a-knot cubic) "
          "(default: linear)")
      ->type_name("linear|spline")
      ->check(CLI::IsMember({"linear", "spline"}));
  addLengthOption(command, "--max-gap", repair.maxGap,
                  "longest gap of missing heights that is bridged; a longer one splits the profile into sections "
                  "(default: 0.3 m, or two steps when longer) [m]")
      ->check(CLI::NonNegativeNumber);
}

CLI::Option* addCountOption(CLI::App& command, const std::string& names, int& value, const std::string& what) {
  // A signed count needs no digit validator against wrapping: "-1" arrives as -1 and not as a huge
  // number.
  return command.add_option(names, value, what)->type_name(COUNT_VALUE)->capture_default_str();
}

CLI::Option* addCountOption(CLI::App& command, const std::string& names, unsigned& value, const std::string& what) {
  return command.add_option(names, value, what)
      ->type_name(COUNT_VALUE)
      ->check(wholeNumberUpTo<unsigned>())
      ->capture_default_str();
}

CLI::Option* addJobsOption(CLI::App& command, unsigned& jobs) {
  return addCountOption(command, "--jobs", jobs,
                        "worker threads that compute and format the output, 0 for one per core (the output does not "
                        "depend on it)");
}

// hardware_concurrency may return 0 when the number is not known; the maximum keeps the result at
// 1 or more.
unsigned threadsFor(unsigned jobs) { return jobs != 0 ? jobs : std::max(1u, std::thread::hardware_concurrency()); }

CLI::Option* addCountOption(CLI::App& command, const std::string& names, std::uint64_t& value,
                            const std::string& what) {
  return command.add_option(names, value, what)
      ->type_name(COUNT_VALUE)
      ->check(wholeNumberUpTo<std::uint64_t>())
      ->capture_default_str();
}

CLI::Option* addCountOption(CLI::App& command, const std::string& names, std::optional<std::uint64_t>& value,
                            const std::string& what, const std::string& valueName) {
  return command.add_option(names, value, what)->type_name(valueName)->check(wholeNumberUpTo<std::uint64_t>());
}

CLI::Option* addNumberOption(CLI::App& command, const std::string& names, double& value, const std::string& valueName,
                             const std::string& what) {
  return command.add_option(names, value, what)->type_name(valueName)->capture_default_str();
}

CLI::Option* addNumberOption(CLI::App& command, const std::string& names, std::optional<double>& value,
                             const std::string& valueName, const std::string& what) {
  return command.add_option(names, value, what)->type_name(valueName);
}

CLI::Option* addBandOption(CLI::App& command, std::string& band, const std::string& what) {
  return command.add_option("--band", band, what)->type_name(BAND_VALUE)->capture_default_str();
}

bool parseBand(const std::string& text, double& low, double& high) {
  // Splits at the first comma, so "0.1,100" gives 0.1 and 100. With "1,2,3" the second part is
  // "2,3", where strtod stops at the comma and the band is refused.
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::string first = text.substr(0, comma), second = text.substr(comma + 1);
  char* end = nullptr;
  // `low` and `high` are written before their text is judged, so after a false return their values
  // mean nothing. Neither order nor sign is tested here.
  low = std::strtod(first.c_str(), &end);
  if (first.empty() || *end != '\0') return false;
  high = std::strtod(second.c_str(), &end);
  return !second.empty() && *end == '\0';
}

CLI::Option* addFormatOption(CLI::App& command, std::string& format, const std::vector<std::string>& choices,
                             const std::string& what) {
  return addChoiceOption(command, "--format", format, FORMAT_VALUE, choices, what);
}

CLI::Option* addChoiceOption(CLI::App& command, const std::string& names, std::string& value,
                             const std::string& valueName, const std::vector<std::string>& choices,
                             const std::string& what) {
  return command.add_option(names, value, what)->type_name(valueName)->check(oneOf(choices))->capture_default_str();
}

void addInputOptions(CLI::App& command, InputOptions& input) {
  // Kept apart in the help, after the subcommand's own options.
  const std::string group = "Reading a file of heights alone (delimited text, a plain npy)";
  addLengthOption(command, "--step", input.step,
                  "the step between heights given without abscissae [m] (default: the file's own; a file that "
                  "records another is refused)")
      ->group(group);
  command.add_option("--x-column", input.xColumn,
                     "the column of abscissae, by header name or number from 1 (default: one named x or distance, "
                     "else the first when it increases)")
      ->type_name("COLUMN")
      ->group(group);
  command.add_option("--columns", input.columns,
                     "the height columns, one per track, by name or number (default: every column but x)")
      ->type_name("COLUMN,...")
      ->group(group);
  // The same words are mapped to LengthUnit in readOptionsOf; a unit added here needs a line there
  // too, or it would be accepted and then ignored.
  const std::vector<std::string> units{"m", "mm", "in", "ft"};
  addChoiceOption(command, "--x-unit", input.xUnit, "UNIT", units,
                  "unit of the abscissae (default: from the column's name, such as x_mm, else m)")
      ->group(group);
  addChoiceOption(command, "--z-unit", input.zUnit, "UNIT", units,
                  "unit of the heights (default: from the columns' names, such as z_mm, else m)")
      ->group(group);
  addChoiceOption(command, "--separator", input.separator, "SEP", {"comma", "semicolon", "tab", "blanks"},
                  "what separates the fields (default: found from the first rows)")
      ->group(group);
  command.add_flag("--decimal-comma", input.decimalComma, "numbers are written 1,5 for 1.5 (default: found)")
      ->group(group);
  command.add_option("--track-positions", input.trackPositions,
                     "where each track lies across the road [m], one per track (default: what the file records, "
                     "else unknown)")
      ->type_name("Y1,Y2,...")
      ->group(group);
  // These join without the group above, since addRepairOptions sets none.
  addRepairOptions(command, input.repair);
}

// Returns an empty string on success. On a message `options` may already be partly filled, so the
// caller must not read with it.
std::string readOptionsOf(const InputOptions& input, niwelak::ReadOptions& options) {
  options.step = input.step;
  options.repair = input.repair;
  // The isfinite test is needed beside the comparison, because infinity is greater than 0 as well.
  if (input.step && !(std::isfinite(*input.step) && *input.step > 0.0)) {
    return "--step: the step must be a positive number of metres";
  }
  if (!input.xColumn.empty()) options.xColumn = input.xColumn;
  // Keeps empty pieces, so "a,,b" gives three and "a," gives two; the callers below can then
  // refuse them instead of silently shifting the columns or tracks. An empty text would give one
  // empty piece, hence the tests before each call.
  const auto pieces = [](const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = text.find(',', start);
      out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) return out;
      start = comma + 1;
    }
  };
  if (!input.columns.empty()) {
    options.heightColumns = pieces(input.columns);
    for (const std::string& c : options.heightColumns) {
      if (c.empty()) return "--columns: an empty column name in '" + input.columns + "'";
    }
  }
  // An option left out arrives as an empty name and gives no unit, which leaves the choice to the
  // reader.
  const auto unit = [](const std::string& name) -> std::optional<niwelak::LengthUnit> {
    if (name == "m") return niwelak::LengthUnit::Metre;
    if (name == "mm") return niwelak::LengthUnit::Millimetre;
    if (name == "in") return niwelak::LengthUnit::Inch;
    if (name == "ft") return niwelak::LengthUnit::Foot;
    return std::nullopt;
  };
  options.xUnit = unit(input.xUnit);
  options.zUnit = unit(input.zUnit);
  // With no option given, none of these lines applies and the separator keeps the value it had in
  // `options`.
  if (input.separator == "comma") options.separator = ',';
  if (input.separator == "semicolon") options.separator = ';';
  if (input.separator == "tab") options.separator = '\t';
  if (input.separator == "blanks") options.separator = ' ';
  if (input.decimalComma) {
    // Must follow the lines that set the separator, since it compares with their result. A decimal
    // comma goes with semicolons, tabs or blanks.
    if (options.separator == ',') return "--decimal-comma: the fields cannot be separated by commas as well";
    options.decimalComma = true;
  }
  if (!input.trackPositions.empty()) {
    for (const std::string& piece : pieces(input.trackPositions)) {
      char* end = nullptr;
      const double y = std::strtod(piece.c_str(), &end);
      // The whole piece must be consumed: "1.5m" stops at the m and is refused. strtod also reads
      // "inf" and "nan", which the last test keeps out.
      if (piece.empty() || *end != '\0' || !std::isfinite(y)) {
        return "--track-positions: '" + piece + "' is not a number of metres";
      }
      // Positions are appended in the order typed, so `options` should come in with an empty list.
      options.trackPositions.push_back(y);
    }
  }
  return {};
}

std::shared_ptr<CLI::Formatter> helpFormatter() { return std::make_shared<ToolFormatter>(); }

}  // namespace niwelak::tool
