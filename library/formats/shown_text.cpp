/*
 * Walks the text one UTF-8 sequence at a time with utf8SequenceLength, copying a printable
 * sequence whole and spelling the bytes of everything else in hex.
 */
#include "library/formats/shown_text.h"

#include "library/formats/shell_quoting.h"

namespace niwelak::generate {

std::string shownText(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](unsigned char c) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8SequenceLength(text, i);
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
    const bool control = c < 0x20 || c == 0x7F || (c == 0xC2 && n == 2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    if (n == 0 || control) {
      // A C1 control is escaped over both its bytes, so U+0085 gives \xC2\x85; a bad byte is
      // escaped alone, and the next one is judged afresh.
      for (std::size_t k = 0; k < (n == 0 ? 1 : n); ++k) escape(static_cast<unsigned char>(text[i + k]));
      i += n == 0 ? 1 : n;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace niwelak::generate
