#include "textio/format_text.h"

#include <algorithm>

namespace niwelak {
namespace {

constexpr int ERR_D_LARGER_THAN_W = 2505;
constexpr int ERR_ZERO_WIDTH = 2508;
constexpr int ERR_MISSING_D = 2512;
constexpr int ERR_NO_ITEM = 2515;
constexpr int ERR_NO_LEFT_PARENTHESIS = 2516;
constexpr int ERR_TEXT_ENDS_EARLY = 2529;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDataLetter(char c) {
  const char u = upper(c);
  return u == 'I' || u == 'F' || u == 'E';
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  void skip() { ++pos_; }
  std::size_t left() const { return text_.size() - pos_; }
  std::string_view take(std::size_t n) {
    const std::string_view part = text_.substr(pos_, n);
    pos_ += n;
    return part;
  }

  void skipBlanks() {
    while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  // An unsigned decimal number, blanks between its digits ignored; false
  // when no digit stands at the scan position.
  bool readNumber(int& value) {
    skipBlanks();
    if (atEnd() || !isDigit(text_[pos_])) return false;
    long long n = 0;
    while (!atEnd() && (isDigit(text_[pos_]) || text_[pos_] == ' ' || text_[pos_] == '\t')) {
      if (isDigit(text_[pos_])) n = std::min<long long>(n * 10 + (text_[pos_] - '0'), 1LL << 31);
      ++pos_;
    }
    value = static_cast<int>(std::min<long long>(n, 0x7fffffff));
    return true;
  }

  // The width and digits of a data descriptor whose letter has just been
  // consumed; 0 or the error number.
  int readDescriptor(char letter, FormatText::Step& out) {
    out.kind = FormatText::Kind::Descriptor;
    out.letter = upper(letter);
    int w = 0;
    if (!readNumber(w) || w == 0) return ERR_ZERO_WIDTH;
    out.w = w;
    if (out.letter == 'I') return 0;
    skipBlanks();
    if (atEnd() || text_[pos_] != '.') return ERR_MISSING_D;
    ++pos_;
    int d = 0;
    if (!readNumber(d)) return ERR_MISSING_D;
    if (d > w) return ERR_D_LARGER_THAN_W;
    out.d = d;
    return 0;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

FormatText::FormatText(std::string_view text) {
  Scanner s(text);
  const auto simple = [this](Kind kind, int count = 1) {
    Step step;
    step.kind = kind;
    step.count = count;
    steps_.push_back(step);
  };
  const auto fault = [this](Kind kind, int error) {
    Step step;
    step.kind = kind;
    step.error = error;
    steps_.push_back(step);
  };
  const auto literal = [this](std::string_view characters) {
    Step step;
    step.kind = Kind::Literal;
    step.textStart = pool_.size();
    step.textLength = characters.size();
    pool_.append(characters);
    steps_.push_back(step);
  };

  s.skipBlanks();
  if (s.atEnd() || s.peek() != '(') {
    fault(Kind::Start, ERR_NO_LEFT_PARENTHESIS);
    return;
  }
  s.skip();
  simple(Kind::Start);

  // Every step below ends the scan when nothing after it can be reached:
  // format control stops at a fault, and at a descriptor that gives none
  // it stops too (its text is never read past).
  for (;;) {
    s.skipBlanks();
    if (s.atEnd()) {
      simple(Kind::End);
      return;
    }
    const char c = s.peek();
    if (c == ',' || c == '/' || c == ')' || c == '(') {
      s.skip();
      simple(c == ',' ? Kind::Comma : c == '/' ? Kind::Slash : c == ')' ? Kind::Close : Kind::Open);
      continue;
    }
    if (c == '\'') {
      s.skip();
      std::string characters;
      for (;;) {
        if (s.atEnd()) {
          fault(Kind::Fault, ERR_TEXT_ENDS_EARLY);
          return;
        }
        if (s.peek() == '\'') {
          s.skip();
          if (!s.atEnd() && s.peek() == '\'') {
            characters.push_back('\'');
            s.skip();
            continue;
          }
          break;
        }
        characters.push_back(s.peek());
        s.skip();
      }
      literal(characters);
      continue;
    }
    if (isDataLetter(c)) {
      s.skip();
      Step step;
      step.error = s.readDescriptor(c, step);
      steps_.push_back(step);
      if (step.error != 0) return;
      continue;
    }
    if (isDigit(c)) {
      int n = 0;
      s.readNumber(n);
      s.skipBlanks();
      if (s.atEnd()) {
        fault(Kind::Fault, ERR_TEXT_ENDS_EARLY);
        return;
      }
      const char letter = upper(s.peek());
      if (n == 0) {
        fault(Kind::Fault, ERR_NO_ITEM);
        return;
      }
      if (letter == 'H') {
        s.skip();
        if (s.left() < static_cast<std::size_t>(n)) {
          fault(Kind::Fault, ERR_TEXT_ENDS_EARLY);
          return;
        }
        literal(s.take(static_cast<std::size_t>(n)));
        continue;
      }
      if (letter == 'X' || letter == '(') {
        s.skip();
        simple(letter == 'X' ? Kind::Skip : Kind::Open, n);
        continue;
      }
      if (isDataLetter(letter)) {
        simple(Kind::RepeatCount, n);
        s.skip();
        Step step;
        step.error = s.readDescriptor(letter, step);
        steps_.push_back(step);
        if (step.error != 0) return;
        continue;
      }
      fault(Kind::Fault, ERR_NO_ITEM);
      return;
    }
    fault(Kind::Fault, ERR_NO_ITEM);
    return;
  }
}

}  // namespace niwelak
