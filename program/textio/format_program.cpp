/*
 * Turns a format text into steps in one left-to-right pass. The main loop picks a case by the next
 * significant character, and each case consumes its characters and appends its steps to one
 * program. A fault does not throw or return a code: it is recorded in the steps, and the program
 * built so far is returned at once. Text steps hold offsets into the program's own character
 * store, not views of the input.
 */
#include "program/textio/format_program.h"

#include <algorithm>

namespace niwelak {
namespace {

constexpr int ERR_D_LARGER_THAN_W = 2505;
constexpr int ERR_ZERO_WIDTH = 2508;
constexpr int ERR_MISSING_D = 2512;
constexpr int ERR_NO_ITEM = 2515;
constexpr int ERR_NO_LEFT_PARENTHESIS = 2516;
constexpr int ERR_TEXT_ENDS_EARLY = 2529;
constexpr int ERR_MISSING_SEPARATOR = 2536;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDataLetter(char c) {
  const char u = upper(c);
  return u == 'I' || u == 'F' || u == 'E';
}

using Kind = FormatStep::Kind;

// Good for one text: run() moves the program out on every return path. The text is only viewed, so
// it must stay alive until run() returns.
class Compiler {
 public:
  explicit Compiler(std::string_view text) : text_(text) {}

  FormatProgram run() {
    skipBlanks();
    if (atEnd() || text_[pos_] != '(') return fail(ERR_NO_LEFT_PARENTHESIS);
    ++pos_;
    int depth = 1;
    // Set after a text, a skip or a field, but not after a parenthesis, comma or slash. So (I5
    // 'A') fails with 2536, while (2(I5)I3) passes.
    bool separatorExpected = false;
    for (;;) {
      skipBlanks();
      if (atEnd()) return fail(ERR_TEXT_ENDS_EARLY);
      const char c = text_[pos_];
      if (separatorExpected) {
        if (c != ',' && c != '/' && c != ')') return fail(ERR_MISSING_SEPARATOR);
        separatorExpected = false;
      }
      if (c == ',') {
        ++pos_;
        add({Kind::Comma});
        continue;
      }
      if (c == '/') {
        ++pos_;
        add({Kind::Slash});
        continue;
      }
      if (c == ')') {
        ++pos_;
        add({Kind::Close});
        // The final parenthesis ends the text: nothing after it is read.
        if (--depth == 0) return std::move(program_);
        continue;
      }
      if (c == '\'') {
        if (!literal()) return fail(ERR_TEXT_ENDS_EARLY);
        separatorExpected = true;
        continue;
      }
      if (c == '(') {
        ++pos_;
        add({Kind::Open, 0, 1});
        ++depth;
        continue;
      }
      if (isDataLetter(c)) {
        ++pos_;
        // A faulty descriptor ends the statement wherever it is met, with
        // its error or, at the end of a statement, without: nothing after
        // it is reached.
        if (!descriptor(c)) return std::move(program_);
        separatorExpected = true;
        continue;
      }
      // H and X are recognised only behind a count, so a bare X ends here too.
      if (!isDigit(c)) return fail(ERR_NO_ITEM);
      int n = 0;
      readNumber(n);
      skipBlanks();
      // Tested before the zero count, so "(0" gives 2529 and "(0X)" gives 2515.
      if (atEnd()) return fail(ERR_TEXT_ENDS_EARLY);
      const char letter = upper(text_[pos_]);
      if (n == 0) return fail(ERR_NO_ITEM);
      if (letter == 'H') {
        ++pos_;
        // Comparing with what is left avoids adding a huge n to the position. The n characters are
        // then taken as they stand: in (3HA'),I2) the text is A').
        if (text_.size() - pos_ < static_cast<std::size_t>(n)) return fail(ERR_TEXT_ENDS_EARLY);
        addText(text_.substr(pos_, static_cast<std::size_t>(n)));
        pos_ += static_cast<std::size_t>(n);
        separatorExpected = true;
        continue;
      }
      if (letter == 'X') {
        ++pos_;
        add({Kind::Skip, 0, n});
        separatorExpected = true;
        continue;
      }
      if (letter == '(') {
        ++pos_;
        add({Kind::Open, 0, n});
        ++depth;
        continue;
      }
      if (!isDataLetter(letter)) return fail(ERR_NO_ITEM);
      add({Kind::Repeat, 0, n});
      ++pos_;
      if (!descriptor(letter)) return std::move(program_);
      separatorExpected = true;
    }
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  void skipBlanks() {
    while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  void add(FormatStep step) { program_.steps.push_back(step); }
  void addText(std::string_view characters) {
    // The step must be added before the append, while the store's size is still the offset of the
    // new text.
    add({Kind::Text, 0, static_cast<int>(program_.characters.size()), static_cast<int>(characters.size())});
    program_.characters.append(characters);
  }
  FormatProgram fail(int error) {
    add({Kind::Error, 0, error});
    return std::move(program_);
  }

  // An unsigned decimal number, blanks between its digits ignored; false
  // when no digit stands at the scan position.
  bool readNumber(int& value) {
    skipBlanks();
    if (atEnd() || !isDigit(text_[pos_])) return false;
    long long n = 0;
    while (!atEnd() && (isDigit(text_[pos_]) || text_[pos_] == ' ' || text_[pos_] == '\t')) {
      // Capping at 2^31 on each digit keeps the next multiplication in range however long the
      // number is; 99999999999 comes out as 2147483647. As blanks are passed over, "I5 2" has
      // width 52.
      if (isDigit(text_[pos_])) n = std::min<long long>(n * 10 + (text_[pos_] - '0'), 1LL << 31);
      ++pos_;
    }
    value = static_cast<int>(std::min<long long>(n, 0x7fffffff));
    return true;
  }

  // The literal at the scan position (its opening apostrophe); false when
  // the text ends inside it.
  bool literal() {
    // The characters go straight to the program's store, run by run
    // between apostrophes.
    std::string& store = program_.characters;
    // Remembered so that an unterminated literal can be cut off the store again, and to give the
    // step its offset and length.
    const std::size_t start = store.size();
    std::size_t at = pos_ + 1;
    for (;;) {
      const std::size_t quote = text_.find('\'', at);
      if (quote == std::string_view::npos) {
        store.resize(start);
        return false;
      }
      store.append(text_.substr(at, quote - at));
      // A doubled apostrophe stands for one and the literal goes on: 'it''s' stores it's, and ''
      // alone stores an empty text.
      if (quote + 1 < text_.size() && text_[quote + 1] == '\'') {
        store.push_back('\'');
        at = quote + 2;
        continue;
      }
      pos_ = quote + 1;
      break;
    }
    add({Kind::Text, 0, static_cast<int>(start), static_cast<int>(store.size() - start)});
    return true;
  }

  // The width and digits of a data descriptor whose letter has just been
  // read; false when the descriptor is faulty.
  bool descriptor(char letter) {
    FormatStep step{Kind::Descriptor, upper(letter)};
    // Adds the step whether or not it is faulty, so the error travels with the field instead of in
    // an Error step.
    const auto done = [&](int error) {
      step.error = error;
      add(step);
      return error == 0;
    };
    int w = 0;
    if (!readNumber(w) || w == 0) return done(ERR_ZERO_WIDTH);
    step.value = w;
    if (step.letter == 'I') return done(0);
    skipBlanks();
    if (atEnd() || text_[pos_] != '.') return done(ERR_MISSING_D);
    ++pos_;
    int d = 0;
    if (!readNumber(d)) return done(ERR_MISSING_D);
    // Equality is allowed: F5.5 passes, F5.6 gives 2505.
    if (d > w) return done(ERR_D_LARGER_THAN_W);
    step.length = d;
    return done(0);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  FormatProgram program_;
};

}  // namespace

// The result owns its characters, so the text may go away afterwards.
FormatProgram compileFormat(std::string_view text) { return Compiler(text).run(); }

}  // namespace niwelak
