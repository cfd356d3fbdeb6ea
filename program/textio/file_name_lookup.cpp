/*
 * Turns a file name into a path in one pass over a null-terminated array of "NAME=value" strings:
 * an exact match returns at once, a looser one is held until the pass ends.
 */
#include "program/textio/file_name_lookup.h"

#include <cstring>
#include <string_view>

namespace niwelak {
namespace {

std::string_view trimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Folds the ASCII letters only, whatever the locale: no other byte may come
// to stand for a letter of the name.
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

std::string valueWithoutLeadingBlanks(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return std::string(value);
}

}  // namespace

std::string resolveFilePath(const std::string& name, char** environment) {
  if (environment == nullptr) return name;
  const char* loose = nullptr;
  const std::string_view wanted = trimTrailingBlanks(name);
  for (char** entry = environment; *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    // Without "=" there is no name to compare, and the length below would be computed from a null
    // pointer.
    if (equals == nullptr) continue;
    const std::string_view variable(*entry, static_cast<std::size_t>(equals - *entry));
    // Compares the untrimmed name, so for "DATA " the entry DATA=x is only a loose match.
    if (variable == name) return valueWithoutLeadingBlanks(equals + 1);
    if (loose == nullptr && equalIgnoringCase(trimTrailingBlanks(variable), wanted)) loose = equals + 1;
  }
  // A matching variable with an empty value still counts: the result is then an empty path, not
  // the name.
  return loose != nullptr ? valueWithoutLeadingBlanks(loose) : name;
}

}  // namespace niwelak
