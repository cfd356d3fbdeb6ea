#include "tool/commands/tool_messages.h"

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "niwelak/reports.h"
#include "tool/commands/command_line.h"

namespace niwelak::tool {
namespace {

std::string commandName;

std::string afterColon(const std::string& text) {
  const std::size_t at = text.find(": ");
  return at == std::string::npos ? std::string() : text.substr(at + 2);
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The parser's sentences start with a capital; ours follow a colon.
std::string lowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z')) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

// The subcommand being parsed when the parser gave up, or the tool itself.
const CLI::App& activeCommand(const CLI::App& app) {
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  return parsed.empty() ? app : *parsed.front();
}

std::string subcommandList(const CLI::App& app) {
  std::string out;
  const std::vector<const CLI::App*> subs = app.get_subcommands([](const CLI::App*) { return true; });
  for (std::size_t i = 0; i < subs.size(); ++i) {
    out += (i == 0 ? "" : i + 1 == subs.size() ? " and " : ", ") + subs[i]->get_name();
  }
  return out;
}

// "--we/--waviness" for the option the parser calls "--we", so that a
// message names the spelling the user typed too.
std::string optionName(const CLI::App& command, const std::string& name) {
  const CLI::Option* option = command.get_option_no_throw(name);
  if (option == nullptr) return name;
  std::string all = option->get_name(false, true);
  for (char& c : all) {
    if (c == ',') c = '/';
  }
  return all;
}

// What a value name stands for, in words.
std::string kindOfValue(const CLI::App& command, const std::string& name) {
  static const std::map<std::string, std::string> kinds = {
      {LENGTH_VALUE, "a length in metres"},
      {COUNT_VALUE, "a whole number"},
      {SEED_VALUE, "a whole number from 0 to 18446744073709551615"},
      {FILE_VALUE, "a file name"},
      {BAND_VALUE, "two wavelengths in metres, WL,WU"},
      {"CODE", "a road class code, 1 to 19 or 31 to 36"},
  };
  const CLI::Option* option = command.get_option_no_throw(name);
  if (option == nullptr) return "a value";
  const auto found = kinds.find(option->get_type_name());
  return found != kinds.end() ? found->second : "a number";
}

std::string describeExtras(const CLI::App& app, const CLI::App& command, const std::string& message) {
  // The parser lists them last first.
  std::vector<std::string> extra = words(afterColon(message));
  std::reverse(extra.begin(), extra.end());
  if (extra.empty()) return lowerFirst(message);
  // An unknown option explains the rest: its value became an argument.
  std::string first = extra.front();
  for (const std::string& e : extra) {
    if (e.size() > 1 && e[0] == '-') {
      first = e;
      break;
    }
  }
  if (first.size() > 1 && first[0] == '-') {
    const std::string help =
        &command == &app ? "niwelak-tool --help" : "niwelak-tool " + command.get_name() + " --help";
    return "there is no option " + first + " (" + help + " lists the options)";
  }
  if (&command == &app) {
    return "there is no subcommand '" + first + "'; the subcommands are " + subcommandList(app);
  }
  return "the argument '" + first + "' is one too many (niwelak-tool " + command.get_name() +
         " --help shows the usage)";
}

// The description of an option up to its first semicolon: what it is,
// without the rules that follow.
std::string shortDescription(const CLI::Option& option) {
  const std::string d = option.get_description();
  return d.substr(0, d.find(';'));
}

std::string describeRequired(const CLI::App& app, const CLI::App& command, const std::string& message) {
  if (&command == &app) {
    // The parser asks for a subcommand before it looks at what it did not
    // recognise: that is the more useful thing to say.
    const std::vector<std::string> left = app.remaining();
    if (!left.empty()) return describeExtras(app, command, "not expected: " + left.front());
    return "name a subcommand: " + subcommandList(app);
  }
  const std::string suffix = " is required";
  const std::string name = message.size() > suffix.size() && message.compare(message.size() - suffix.size(),
                                                                               suffix.size(), suffix) == 0
                               ? message.substr(0, message.size() - suffix.size())
                               : std::string();
  const CLI::Option* option = name.empty() ? nullptr : command.get_option_no_throw(name);
  if (option == nullptr) return lowerFirst(message);
  if (option->get_positional()) return name + " is missing: the " + shortDescription(*option);
  return optionName(command, name) + " " + option->get_type_name() + " must be given: the " +
         shortDescription(*option);
}

// "A excludes B", "A requires B": the two names.
bool twoNames(const std::string& message, const std::string& verb, std::string& a, std::string& b) {
  const std::size_t at = message.find(" " + verb + " ");
  if (at == std::string::npos) return false;
  a = message.substr(0, at);
  b = message.substr(at + verb.size() + 2);
  return true;
}

std::string describeConversion(const CLI::App& command, const std::string& message) {
  std::string name, value;
  if (message.rfind("Could not convert: ", 0) == 0) {
    const std::string rest = afterColon(message);
    const std::size_t equals = rest.find(" = ");
    if (equals == std::string::npos) return message;
    name = rest.substr(0, equals);
    value = rest.substr(equals + 3);
  } else if (const std::string lead = "The value "; message.rfind(lead, 0) == 0) {
    const std::size_t at = message.find(" is not an allowed value for ");
    if (at == std::string::npos) return message;
    value = message.substr(lead.size(), at - lead.size());
    name = message.substr(at + std::string(" is not an allowed value for ").size());
  } else if (message.find(": too many inputs for a flag") != std::string::npos ||
             message.find(": Should be true/false") != std::string::npos) {
    name = message.substr(0, message.find(':'));
    return optionName(command, name) + " is a switch and takes no value";
  } else {
    return message;
  }
  return optionName(command, name) + " takes " + kindOfValue(command, name) + ", not '" + value + "'";
}

std::string describeMismatch(const CLI::App& command, const std::string& message) {
  std::string name;
  for (const std::string& w : words(message)) {
    if (w.size() > 1 && w[0] == '-') {
      name = w;
      break;
    }
  }
  while (!name.empty() && (name.back() == ':' || name.back() == ',')) name.pop_back();
  if (name.empty()) return message;
  if (message.find("At Most") != std::string::npos) return optionName(command, name) + " is given more than once";
  const CLI::Option* option = command.get_option_no_throw(name);
  const std::string value = option != nullptr ? " " + option->get_type_name() : std::string();
  return optionName(command, name) + " needs a value:" + (value.empty() ? " " + kindOfValue(command, name) : value);
}

}  // namespace

void setCommandName(const std::string& subcommand) { commandName = subcommand; }

std::string messagePrefix() { return commandName.empty() ? "niwelak-tool: " : "niwelak-tool " + commandName + ": "; }

void printToStandardError(const std::string& text) {
  // Not fmt::print, which throws when the write fails: a note lost on the
  // way must not turn a finished run into a crash.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Whatever a message quotes (a path, a name from a file) may hold control
// characters, a line feed among them; the message is shown as a file's own
// bytes are, one line, which leaves printable text as it is.
void printMessage(const std::string& text) {
  printToStandardError(messagePrefix() + niwelak::printableText(text) + "\n");
}

void holdStandardDescriptors() {
  // A descriptor of the three that is closed would be the next one opened,
  // so output meant for the terminal would land in that file (an output
  // file opened as 1 would receive the tool's own messages about it).
  // The stand-in is /dev/null opened the wrong way round, so that a
  // transfer on it fails as on a closed descriptor (EBADF) and nothing is
  // taken for written that was not.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

std::string standardOutputFailure(int error) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (!flushed && errno != 0) error = errno;
  if (flushed && !std::ferror(stdout) && error == 0) return {};
  if (error == 0) return "cannot write standard output: part of the output was lost";
  return std::string("cannot write standard output: ") + std::strerror(error);
}

std::string describeParseError(const CLI::App& app, const CLI::ParseError& error) {
  const CLI::App& command = activeCommand(app);
  const std::string message = error.what();
  std::string a, b;
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return describeExtras(app, command, message);
  if (dynamic_cast<const CLI::RequiredError*>(&error)) return describeRequired(app, command, message);
  if (dynamic_cast<const CLI::ExcludesError*>(&error) && twoNames(message, "excludes", a, b)) {
    return optionName(command, a) + " and " + optionName(command, b) + " cannot be given together";
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error) && twoNames(message, "requires", a, b)) {
    return optionName(command, a) + " needs " + optionName(command, b) + " as well";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error)) return describeConversion(command, message);
  if (dynamic_cast<const CLI::ValidationError*>(&error)) {
    // Our validators phrase the rest: "--seed takes a whole number ...".
    const std::size_t colon = message.find(": ");
    if (colon != std::string::npos && message[0] == '-') {
      return optionName(command, message.substr(0, colon)) + " " + message.substr(colon + 2);
    }
    return lowerFirst(message);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return describeMismatch(command, message);
  return lowerFirst(message);
}

}  // namespace niwelak::tool
