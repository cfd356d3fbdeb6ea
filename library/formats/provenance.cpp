/*
 * Builds and queries an ordered list of facts whose values are held as text. The functions that
 * add format a value, give it a kind and push it to the end, without a check for repeated keys.
 * Those that read take the first fact of a key and parse its text, whatever its kind, so an absent
 * key and a malformed value both give nothing. Nesting copies a list under a key prefix and takes
 * it out again.
 */
#include "library/formats/provenance.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/formats/shell_quoting.h"

namespace niwelak::generate {
namespace {

bool isKeyCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// One line of valid UTF-8: a control character or a byte that is not
// UTF-8 would end a comment line early, or make the sidecar invalid.
std::string oneLine(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8SequenceLength(text, i);
    // An escape covers one byte, so after a bad byte the scan resumes at the very next one. A
    // newline between a and b gives a\x0Ab.
    if (c < 0x20 || c == 0x7f || n == 0) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
      out += escape;
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

void add(Provenance& facts, std::string_view key, std::string value, Fact::Kind kind) {
  facts.push_back({std::string(key), std::move(value), kind});
}

// The whole text must be the number: from_chars takes no leading space or plus sign, and the end
// check refuses 5m. It does read inf and nan, which the finite check turns down.
std::optional<double> parseNumber(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

bool isFactKey(std::string_view key) {
  if (key.empty() || key.front() == '.' || key.back() == '.') return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] == '.') {
      // The first test ruled out a leading dot, so i is at least 1 here.
      if (key[i - 1] == '.') return false;
    } else if (!isKeyCharacter(key[i])) {
      return false;
    }
  }
  return true;
}

// Rounds by way of decimal text: 2.0 / 3 to 3 digits prints as 0.667, and the double nearest to
// that is what to_chars writes. With 0 digits the value stays exact. to_chars ignores the locale,
// so no decimal comma can split a list.
std::string shortestFigure(double value, int significantDigits) {
  char text[64];
  if (significantDigits > 0 && std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%.*g", significantDigits, value);
    value = std::strtod(text, nullptr);
  }
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// A list has a single kind, so one value that is not finite makes all of it Text: 1 and infinity
// give 1,inf.
void addNumbers(Provenance& facts, std::string_view key, std::span<const double> values, int significantDigits) {
  std::string text;
  bool finite = true;
  for (const double v : values) {
    if (!text.empty()) text += ',';
    text += shortestFigure(v, significantDigits);
    finite = finite && std::isfinite(v);
  }
  add(facts, key, std::move(text), finite ? Fact::Kind::Numbers : Fact::Kind::Text);
}

// The pointer goes into the list itself; adding a fact may leave it dangling.
const Fact* findFact(const Provenance& facts, std::string_view key) {
  for (const Fact& f : facts) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

std::optional<std::vector<double>> numbersFact(const Provenance& facts, std::string_view key) {
  const Fact* f = findFact(facts, key);
  if (!f) return std::nullopt;
  std::vector<double> values;
  std::string_view rest = f->value;
  // A list of no numbers, as opposed to the nothing returned for an absent key.
  if (rest.empty()) return values;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const auto value = parseNumber(rest.substr(0, comma));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) return values;
    // In 1,2.5 this drops the 1 and its comma. A comma at the end leaves an empty element, which
    // parseNumber refuses.
    rest.remove_prefix(comma + 1);
  }
}

std::optional<bool> flagFact(const Provenance& facts, std::string_view key) {
  const Fact* f = findFact(facts, key);
  if (!f) return std::nullopt;
  if (f->value == "yes") return true;
  if (f->value == "no") return false;
  return std::nullopt;
}

// The two must be different lists: push_back may move the elements the loop is reading.
void appendNested(Provenance& outer, std::string_view prefix, const Provenance& inner) {
  for (const Fact& f : inner) {
    outer.push_back({std::string(prefix) + "." + f.key, f.value, f.kind});
  }
}

Provenance nestedFacts(const Provenance& facts, std::string_view prefix) {
  Provenance out;
  const std::string start = std::string(prefix) + ".";
  for (const Fact& f : facts) {
    // The dot in start keeps inputs.seed out of the prefix input. One level comes off:
    // input.input.seed becomes input.seed.
    if (f.key.size() > start.size() && f.key.starts_with(start)) {
      out.push_back({f.key.substr(start.size()), f.value, f.kind});
    }
  }
  return out;
}

}  // namespace niwelak::generate

// The facts of the public API are the ones every reader and writer here
// works in, so these are both.
namespace niwelak {

using generate::add;
using generate::findFact;
using generate::oneLine;
using generate::parseNumber;
using generate::quoteWords;
using generate::shortestFigure;

void addText(Provenance& facts, std::string_view key, std::string_view value) {
  add(facts, key, oneLine(value), Fact::Kind::Text);
}

void addNumber(Provenance& facts, std::string_view key, double value, int significantDigits) {
  // A value that is not finite has no number form in a typed format.
  add(facts, key, shortestFigure(value, significantDigits), std::isfinite(value) ? Fact::Kind::Number : Fact::Kind::Text);
}

void addCount(Provenance& facts, std::string_view key, std::uint64_t value) {
  add(facts, key, std::to_string(value), Fact::Kind::Number);
}

void addFlag(Provenance& facts, std::string_view key, bool value) {
  add(facts, key, value ? "yes" : "no", Fact::Kind::Flag);
}

std::optional<std::string> textFact(const Provenance& facts, std::string_view key) {
  const Fact* f = findFact(facts, key);
  return f ? std::optional<std::string>(f->value) : std::nullopt;
}

std::optional<double> numberFact(const Provenance& facts, std::string_view key) {
  const Fact* f = findFact(facts, key);
  return f ? parseNumber(f->value) : std::nullopt;
}

// Read as an integer, since a double would round counts above 2^53. The largest value,
// 18446744073709551615, has 20 digits; a larger one of that length fails in from_chars as out of
// range.
std::optional<std::uint64_t> countFact(const Provenance& facts, std::string_view key) {
  const Fact* f = findFact(facts, key);
  if (!f || f->value.empty() || f->value.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  const char* first = f->value.data();
  const char* last = first + f->value.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

Provenance invocationFacts(const Invocation& invocation, std::string_view subcommand) {
  Provenance facts;
  addText(facts, "tool_version", invocation.version);
  addText(facts, "command", quoteWords(invocation.words));
  addText(facts, "subcommand", subcommand);
  return facts;
}

}  // namespace niwelak
