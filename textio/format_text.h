#pragma once
// A format text taken apart once into the steps that format control takes
// over it, so that a statement written many times with the same text does
// not read the text again each time.  The steps follow the text's own
// scan: a fault in the text becomes a step that gives its error number
// when, and only when, format control reaches it, as a scan of the text
// would have found it there.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace niwelak {

class FormatText {
 public:
  explicit FormatText(std::string_view text);

  enum class Kind : unsigned char {
    Start,        // the opening parenthesis; `error` when it is missing
    Comma,
    Slash,        // record end
    Close,        // ')'
    Open,         // '(' with its repeat count `count`
    Literal,      // quoted or counted (nH) text: literal(step)
    Skip,         // nX, `count` positions
    RepeatCount,  // the count of a repeated field; its descriptor follows
    Descriptor,   // I, F or E with `w` and `d`; `error` when malformed
    Fault,        // `error` whenever reached
    End,          // the text ends before its final parenthesis
  };

  struct Step {
    Kind kind = Kind::End;
    char letter = 0;  // 'I', 'F' or 'E' for a descriptor
    int count = 1;
    int w = 0;
    int d = 0;
    int error = 0;
    std::size_t textStart = 0, textLength = 0;  // of a literal, in the pool
  };

  const std::vector<Step>& steps() const { return steps_; }
  std::string_view literal(const Step& step) const { return {pool_.data() + step.textStart, step.textLength}; }

 private:
  std::vector<Step> steps_;
  std::string pool_;  // the literals' characters, quotes undoubled
};

}  // namespace niwelak
