#pragma once
// Command lines recorded in files are data for a reader to see and, if
// they choose, to copy into a shell: each word is written so that a POSIX
// shell (bash, for the $'...' form) reads back exactly that word, and so
// that the whole line is one line of valid UTF-8, whatever bytes the
// words held.  Nothing here ever runs a command.
#include <string>
#include <string_view>
#include <vector>

namespace niwelak::generate {

// The word unchanged when it is made of letters, digits and _@%+=:,./-
// only; in single quotes when it holds other printable characters (a
// quote as '\''); as $'...' with \xHH, \n, \t, \\ and \' escapes when it
// holds control characters or bytes that are not UTF-8, which single
// quotes cannot carry on one line.  The empty word is ''.
std::string quoteWord(std::string_view word);

// The words, each quoted, separated by one blank.
std::string quoteWords(const std::vector<std::string>& words);

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text);

// The length of the valid UTF-8 sequence that starts text[at], or 0 when
// the byte there does not start one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace niwelak::generate
