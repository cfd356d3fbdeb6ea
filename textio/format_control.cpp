#include "textio/format_control.h"

#include <algorithm>

#include "textio/field_render.h"

namespace niwelak {
namespace {

constexpr int ERR_LITERAL_BEYOND_RECORD = 2501;
constexpr int ERR_FIELD_BEYOND_RECORD = 2504;
constexpr int ERR_D_LARGER_THAN_W = 2505;
constexpr int ERR_ZERO_WIDTH = 2508;
constexpr int ERR_MISSING_D = 2512;
constexpr int ERR_NO_ITEM = 2515;
constexpr int ERR_NO_LEFT_PARENTHESIS = 2516;
constexpr int ERR_I_WITH_REAL = 2525;
constexpr int ERR_FE_WITH_INTEGER = 2527;
constexpr int ERR_TEXT_ENDS_EARLY = 2529;
constexpr int ERR_MISSING_SEPARATOR = 2536;
constexpr int ERR_REVERSION_WITHOUT_DATA = 2548;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDataLetter(char c) {
  const char u = upper(c);
  return u == 'I' || u == 'F' || u == 'E';
}

}  // namespace

FormatControl::FormatControl(std::string_view format, int maxRecordLength, RecordSink& sink) : sink_(sink) {
  start(format, maxRecordLength);
}

void FormatControl::start(std::string_view format, int maxRecordLength) {
  text_ = format;
  if (maxLength_ != maxRecordLength || record_.size() != static_cast<std::size_t>(maxRecordLength)) {
    maxLength_ = maxRecordLength;
    record_.assign(static_cast<std::size_t>(maxRecordLength), ' ');
  } else {
    // An earlier statement may have stopped with characters in its record.
    std::fill_n(record_.begin(), h_ - 1, ' ');
  }
  p_ = 1;
  h_ = 1;
  pos_ = 0;
  firstItem_ = 0;
  started_ = false;
  separatorExpected_ = false;
  afterDescriptor_ = false;
  stack_.clear();
  haveLastTopGroup_ = false;
  lastTopGroupCompleted_ = false;
  lastTopGroupHoldsData_ = false;
  lastTopGroupFirst_ = 0;
  lastTopGroupRepeat_ = 1;
  anyData_ = false;
}

int FormatControl::putInteger(Integer value) {
  const Kind kind = Kind::Integer;
  return advance(&kind, value, 0.0f);
}

int FormatControl::putReal(Real value) {
  const Kind kind = Kind::Real;
  return advance(&kind, 0, value);
}

int FormatControl::end() {
  if (const int error = advance(nullptr, 0, 0.0f); error != 0) return error;
  return emitRecord();
}

void FormatControl::skipBlanks() {
  while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
}

// Reads an unsigned decimal number, blanks between its digits ignored.
// Returns false when no digit stands at the scan position.
bool FormatControl::readNumber(int& value) {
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

int FormatControl::emitRecord() {
  const int length = h_ - 1;
  const int error = sink_.emit(std::string_view(record_.data(), static_cast<std::size_t>(length)));
  std::fill_n(record_.begin(), length, ' ');
  p_ = 1;
  h_ = 1;
  return error;
}

int FormatControl::writeText(std::string_view text) {
  if (text.empty()) return 0;
  if (p_ - 1 + static_cast<long long>(text.size()) > maxLength_) return ERR_LITERAL_BEYOND_RECORD;
  std::copy(text.begin(), text.end(), record_.begin() + (p_ - 1));
  p_ += static_cast<int>(text.size());
  h_ = std::max(h_, p_);
  return 0;
}

// Writes the literal that starts at the scan position (its opening
// apostrophe) and moves past it.  A literal that runs to the end of the text
// is reported as such, even when it would not fit in the record either.
int FormatControl::writeLiteral() {
  std::size_t end = pos_ + 1;
  std::size_t length = 0;
  for (;;) {
    if (end >= text_.size()) return ERR_TEXT_ENDS_EARLY;
    if (text_[end] == '\'') {
      if (end + 1 < text_.size() && text_[end + 1] == '\'') {
        end += 2;
        ++length;
        continue;
      }
      break;
    }
    ++end;
    ++length;
  }
  if (length > 0 && p_ - 1 + static_cast<long long>(length) > maxLength_) return ERR_LITERAL_BEYOND_RECORD;
  char* out = record_.data() + (p_ - 1);
  for (std::size_t i = pos_ + 1; i < end; ++i) {
    *out++ = text_[i];
    if (text_[i] == '\'') ++i;  // the second of two apostrophes
  }
  pos_ = end + 1;
  p_ += static_cast<int>(length);
  h_ = std::max(h_, p_);
  return 0;
}

// Parses the width and digits of a data descriptor whose letter has just
// been consumed.
int FormatControl::parseDescriptor(char letter, Descriptor& out) {
  out.letter = upper(letter);
  out.d = 0;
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

int FormatControl::handleDescriptor(const Descriptor& descriptor, Kind kind, Integer integerValue, Real realValue) {
  if (descriptor.letter == 'I' && kind != Kind::Integer) return ERR_I_WITH_REAL;
  if (descriptor.letter != 'I' && kind != Kind::Real) return ERR_FE_WITH_INTEGER;
  if (p_ - 1 + static_cast<long long>(descriptor.w) > maxLength_) return ERR_FIELD_BEYOND_RECORD;
  char* field = record_.data() + (p_ - 1);
  switch (descriptor.letter) {
    case 'I':
      renderIntegerField(integerValue, descriptor.w, field);
      break;
    case 'F':
      renderFixedField(realValue, descriptor.w, descriptor.d, field);
      break;
    default:
      renderExponentField(realValue, descriptor.w, descriptor.d, field);
      break;
  }
  p_ += descriptor.w;
  h_ = std::max(h_, p_);
  for (Group& g : stack_) g.holdsData = true;
  anyData_ = true;
  return 0;
}

// Enters a group whose first item starts at the scan position.  A group
// directly inside the outer parentheses is remembered for reversion.
void FormatControl::openGroup(int repeat) {
  if (stack_.size() == 1) {
    haveLastTopGroup_ = true;
    lastTopGroupCompleted_ = false;
    lastTopGroupHoldsData_ = false;
    lastTopGroupFirst_ = pos_;
    lastTopGroupRepeat_ = repeat;
  }
  stack_.push_back(Group{repeat, repeat - 1, pos_, false, false});
}

// Runs format control until the waiting item has been rendered, or, with no
// item waiting (end of statement), until the next data descriptor or the
// final parenthesis.
int FormatControl::advance(const Kind* waiting, Integer integerValue, Real realValue) {
  if (!started_) {
    started_ = true;
    skipBlanks();
    if (atEnd() || text_[pos_] != '(') return ERR_NO_LEFT_PARENTHESIS;
    ++pos_;
    firstItem_ = pos_;
    stack_.push_back(Group{1, 0, pos_, false, false});
  }

  for (;;) {
    skipBlanks();
    if (atEnd()) return ERR_TEXT_ENDS_EARLY;
    const char c = text_[pos_];

    if (separatorExpected_) {
      if (c != ',' && c != '/' && c != ')') return ERR_MISSING_SEPARATOR;
      separatorExpected_ = false;
      if (afterDescriptor_) {
        afterDescriptor_ = false;
        Group& top = stack_.back();
        if (top.pseudo) {
          if (top.remaining > 0) {
            // A repeated field is met again: at the end of a statement that
            // is a data descriptor, which ends the statement.
            if (waiting == nullptr) return 0;
            --top.remaining;
            pos_ = top.first;
            continue;
          }
          stack_.pop_back();
        }
      }
    }

    if (c == ',') {
      ++pos_;
      continue;
    }
    if (c == '/') {
      ++pos_;
      if (const int error = emitRecord(); error != 0) return error;
      continue;
    }
    if (c == ')') {
      ++pos_;
      if (stack_.size() == 1) {
        if (waiting == nullptr) return 0;
        if (!anyData_) return ERR_REVERSION_WITHOUT_DATA;
        if (const int error = emitRecord(); error != 0) return error;
        if (haveLastTopGroup_ && lastTopGroupCompleted_ && lastTopGroupHoldsData_) {
          stack_.push_back(Group{lastTopGroupRepeat_, lastTopGroupRepeat_ - 1, lastTopGroupFirst_, false, false});
          lastTopGroupCompleted_ = false;
          pos_ = lastTopGroupFirst_;
        } else {
          pos_ = firstItem_;
        }
        continue;
      }
      Group& group = stack_.back();
      if (group.remaining > 0) {
        --group.remaining;
        pos_ = group.first;
        continue;
      }
      const bool holdsData = group.holdsData;
      stack_.pop_back();
      if (stack_.size() == 1) {
        lastTopGroupCompleted_ = true;
        lastTopGroupHoldsData_ = holdsData;
      }
      continue;
    }
    if (c == '\'') {
      if (const int error = writeLiteral(); error != 0) return error;
      separatorExpected_ = true;
      continue;
    }
    if (c == '(') {
      ++pos_;
      openGroup(1);
      continue;
    }
    if (isDataLetter(c)) {
      if (waiting == nullptr) return 0;
      ++pos_;
      Descriptor descriptor{};
      if (const int error = parseDescriptor(c, descriptor); error != 0) return error;
      if (const int error = handleDescriptor(descriptor, *waiting, integerValue, realValue); error != 0) return error;
      separatorExpected_ = true;
      afterDescriptor_ = true;
      return 0;
    }
    if (isDigit(c)) {
      const std::size_t numberStart = pos_;
      int n = 0;
      readNumber(n);
      skipBlanks();
      if (atEnd()) return ERR_TEXT_ENDS_EARLY;
      const char letter = upper(text_[pos_]);
      if (n == 0) return ERR_NO_ITEM;
      if (letter == 'H') {
        ++pos_;
        if (text_.size() - pos_ < static_cast<std::size_t>(n)) return ERR_TEXT_ENDS_EARLY;
        if (const int error = writeText(text_.substr(pos_, static_cast<std::size_t>(n))); error != 0) return error;
        pos_ += static_cast<std::size_t>(n);
        separatorExpected_ = true;
        continue;
      }
      if (letter == 'X') {
        ++pos_;
        // A skip never carries the position past the end of the record: a
        // later character there is reported by the write that needs it.
        p_ = static_cast<int>(std::min<long long>(static_cast<long long>(p_) + n, maxLength_ + 1LL));
        h_ = std::max(h_, p_);
        separatorExpected_ = true;
        continue;
      }
      if (letter == '(') {
        ++pos_;
        openGroup(n);
        continue;
      }
      if (isDataLetter(letter)) {
        if (waiting == nullptr) {
          pos_ = numberStart;
          return 0;
        }
        // A repeated field is a one-item group: its later repetitions scan
        // the descriptor again from its letter.
        stack_.push_back(Group{n, n - 1, pos_, true, false});
        ++pos_;
        Descriptor descriptor{};
        if (const int error = parseDescriptor(letter, descriptor); error != 0) return error;
        if (const int error = handleDescriptor(descriptor, *waiting, integerValue, realValue); error != 0) return error;
        separatorExpected_ = true;
        afterDescriptor_ = true;
        return 0;
      }
      return ERR_NO_ITEM;
    }
    return ERR_NO_ITEM;
  }
}

}  // namespace niwelak
