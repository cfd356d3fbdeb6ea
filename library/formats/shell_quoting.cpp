/*
 * Spells a word in one of three forms, picked by quoteWord from its bytes: bare, in single quotes
 * or as $'...'. Both that choice and the $'...' writer rest on utf8SequenceLength, which decodes
 * one sequence and answers 0 for a bad one; isValidUtf8 repeats it over a whole text. quoteWords
 * joins the results and can test its output for emptiness to place the blanks, because no word
 * comes back as empty text.
 */
#include "library/formats/shell_quoting.h"

#include <cstdio>

namespace niwelak::generate {
namespace {

bool isPlain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
         c == '%' || c == '+' || c == '=' || c == ':' || c == ',' || c == '.' || c == '/' || c == '-';
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Two digits, with a leading zero where needed, keep the escape apart from what follows: byte 07
// before the letter A gives \x07A, and bash stops after the second digit.
std::string hexEscape(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(c));
  return text;
}

// $'...': every byte a shell reads back as itself, on one line.
std::string ansiQuoted(std::string_view word) {
  std::string out = "$'";
  for (std::size_t i = 0; i < word.size();) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (c == '\t') {
      out += "\\t";
      ++i;
    } else if (isControl(c)) {
      out += hexEscape(c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t n = utf8SequenceLength(word, i); n > 0) {
      out.append(word.substr(i, n));
      i += n;
    } else {
      // Only this byte is escaped and the scan resumes at the next one: E2 82 41 gives \xE2\x82A.
      out += hexEscape(c);
      ++i;
    }
  }
  return out + "'";
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned long code = 0;
  // C0 and C1 could only start overlong forms, so they are refused here and the range test below
  // needs no case for two bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    code = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    code = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    code = c & 0x07u;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char d = byte(at + k);
    if ((d & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (d & 0x3Fu);
  }
  // Overlong forms, surrogates and code points beyond U+10FFFF.
  if ((n == 3 && code < 0x800) || (n == 4 && code < 0x10000) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return n;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string quoteWord(std::string_view word) {
  // An empty word would pass as plain below and vanish from the command line.
  if (word.empty()) return "''";
  bool plain = true;
  bool oneLine = isValidUtf8(word);
  for (const char ch : word) {
    const auto c = static_cast<unsigned char>(ch);
    if (!isPlain(c)) plain = false;
    if (isControl(c)) oneLine = false;
  }
  if (plain) return std::string(word);
  if (!oneLine) return ansiQuoted(word);
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string quoteWords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += quoteWord(w);
  }
  return out;
}

}  // namespace niwelak::generate
