#pragma once
// A format text read once into the steps that format control takes over it,
// so that a text used by many statements is not read again at each of them.
//
// The steps follow the text from its first item to its final parenthesis:
// format control moves through them as it would through the text, and jumps
// back to a group's first step, to a repeated field's descriptor or to the
// first item as it would jump back in the text.  A fault of the text becomes
// an Error step at the place where format control would meet it, so a
// statement fails exactly where and when it would have failed reading the
// text; nothing after a fault is ever reached.
#include <string>
#include <string_view>
#include <vector>

namespace niwelak {

struct FormatStep {
  enum class Kind : unsigned char {
    Error,       // value: the error number
    Comma,       // a separator
    Slash,       // record end
    Close,       // a right parenthesis
    Open,        // a left parenthesis; value: the repeat count
    Text,        // a literal or counted text; value, length: its characters in `characters`
    Skip,        // nX; value: n
    Descriptor,  // I, F or E field; value: w, length: d, error: its fault (0 when well formed)
    Repeat,      // the repeat count of a field (the Descriptor follows); value: the count
  };
  Kind kind;
  char letter = 0;  // 'I', 'F' or 'E' for a Descriptor
  int value = 0;
  int length = 0;
  int error = 0;
};

struct FormatProgram {
  std::vector<FormatStep> steps;
  std::string characters;  // the texts, apostrophes undoubled
};

FormatProgram compileFormat(std::string_view text);

}  // namespace niwelak
