#include "library/formats/quoted_excerpt.h"

namespace niwelak::internal {
namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string quotedExcerpt(std::string_view text, std::size_t at, std::string (*shown)(std::string_view), char quote) {
  const std::string q = quote == '\0' ? std::string() : std::string(1, quote);
  const std::size_t most = QUOTED_EXCERPT_CHARACTERS;
  // Escapes at most quadruple a byte: a text this short is shown whole
  // when it fits.
  if (text.size() <= 4 * most) {
    const std::string whole = shown(text);
    if (whole.size() <= most) return q + whole + q;
  }
  // A quarter of the excerpt before the place, the rest after it, cut
  // between characters, not within one.
  std::size_t start = at > most / 4 ? at - most / 4 : 0;
  if (start > text.size()) start = text.size() > most ? text.size() - most : 0;
  for (int back = 0; back < 3 && start > 0 && continuation(text[start]); ++back) --start;
  const std::size_t room = most - 6;  // the two ellipses
  std::string body;
  std::size_t end = start;
  while (end < text.size()) {
    std::size_t n = 1;
    while (n < 4 && end + n < text.size() && continuation(text[end + n])) ++n;
    const std::string piece = shown(text.substr(end, n));
    if (body.size() + piece.size() > room) break;
    body += piece;
    end += n;
  }
  return q + (start > 0 ? "..." : "") + body + (end < text.size() ? "..." : "") + q +
         " (bytes " + std::to_string(start + 1) + "-" + std::to_string(end) + " of " + std::to_string(text.size()) +
         ")";
}

}  // namespace niwelak::internal
