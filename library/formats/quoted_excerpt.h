#pragma once
// A piece of a file's text quoted in a message.  A damaged file may hold a
// line of a hundred megabytes; the message that reports it must stay one
// readable line, so only an excerpt of it is quoted: the text itself when
// it is short, else at most about 80 characters around the place the
// message points at, with ellipses where it was cut and the bytes shown.
#include <cstddef>
#include <string>
#include <string_view>

namespace niwelak::internal {

inline constexpr std::size_t QUOTED_EXCERPT_CHARACTERS = 80;

// `shown` makes a piece of the text printable (escaping control bytes);
// `at` is the 0-based byte the message is about, kept in the excerpt.
// "\"text\"", or "\"...middle...\" (bytes 41-110 of 104857600)"; a quote of
// '\0' puts none around it.
std::string quotedExcerpt(std::string_view text, std::size_t at, std::string (*shown)(std::string_view),
                          char quote = '"');

}  // namespace niwelak::internal
