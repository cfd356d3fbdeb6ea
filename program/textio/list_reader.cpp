#include "program/textio/list_reader.h"

#include <cstdint>

#include "program/textio/value_conversion.h"

namespace niwelak {

namespace {

constexpr int REPEAT_COUNT_TOO_LARGE = 2507;
constexpr int VALUE_BEFORE_PARENTHESIS = 2544;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsValue(char c) { return isBlank(c) || c == ',' || c == '/' || c == ')'; }

}  // namespace

int ListReader::begin() {
  pos_ = 0;
  repeatLeft_ = 0;
  repeatNull_ = false;
  repeatText_.clear();
  first_ = true;
  stopped_ = false;
  return source_.nextLine(line_);
}

void ListReader::end() {
  // Whatever is left of the line belongs to no one: the next statement
  // reads a line of its own.
  line_.clear();
  pos_ = 0;
  repeatLeft_ = 0;
}

int ListReader::getInteger(Integer& item) {
  std::string_view text;
  bool hasValue = false;
  if (const int error = nextValue(text, hasValue)) return error;
  return hasValue ? convertInteger(text, item) : 0;
}

int ListReader::getReal(Real& item) {
  std::string_view text;
  bool hasValue = false;
  if (const int error = nextValue(text, hasValue)) return error;
  return hasValue ? convertReal(text, item) : 0;
}

int ListReader::skipToSignificant() {
  for (;;) {
    while (!atLineEnd() && isBlank(line_[pos_])) ++pos_;
    if (!atLineEnd()) return 0;
    // A statement waits for as many lines as its items need.
    if (const int error = source_.nextLine(line_)) return error;
    pos_ = 0;
  }
}

int ListReader::nextValue(std::string_view& text, bool& hasValue) {
  hasValue = false;
  if (stopped_) return 0;

  if (repeatLeft_ > 0) {
    --repeatLeft_;
    if (!repeatNull_) {
      text = repeatText_;
      hasValue = true;
    }
    return 0;
  }

  if (first_) {
    first_ = false;
  } else {
    // What stands right after the previous value decides whether a comma
    // separator has already been met.
    if (atLineEnd() || isBlank(line_[pos_])) {
      if (const int error = skipToSignificant()) return error;
      if (line_[pos_] == '/') {
        stopped_ = true;
        return 0;
      }
      if (line_[pos_] != ',') return takeValue(text, hasValue);
      ++pos_;
    } else if (line_[pos_] == ',') {
      ++pos_;
    } else if (line_[pos_] == '/') {
      stopped_ = true;
      return 0;
    } else {
      return VALUE_BEFORE_PARENTHESIS;
    }
  }

  // After a separator comma, or for the first item.
  if (const int error = skipToSignificant()) return error;
  const char c = line_[pos_];
  if (c == ',') {
    // A null value; the comma stays put to separate the next item.
    return 0;
  }
  if (c == '/') {
    stopped_ = true;
    return 0;
  }
  return takeValue(text, hasValue);
}

int ListReader::takeValue(std::string_view& text, bool& hasValue) {
  std::size_t end = pos_;
  while (end < line_.size() && isDigit(line_[end])) ++end;

  Integer count = 1;
  if (end > pos_ && end < line_.size() && line_[end] == '*') {
    std::int64_t r = 0;
    for (std::size_t i = pos_; i < end; ++i) {
      r = r * 10 + (line_[i] - '0');
      if (r > INT32_MAX) return REPEAT_COUNT_TOO_LARGE;
    }
    // A count of zero still serves the item that is asking.
    count = r > 0 ? static_cast<Integer>(r) : 1;
    pos_ = end + 1;
    if (atLineEnd() || (endsValue(line_[pos_]) && line_[pos_] != ')')) {
      repeatLeft_ = count - 1;
      repeatNull_ = true;
      return 0;
    }
  }

  const std::size_t start = pos_;
  while (!atLineEnd() && !endsValue(line_[pos_])) ++pos_;
  text = std::string_view(line_).substr(start, pos_ - start);
  hasValue = true;
  if (count > 1) {
    repeatText_.assign(text);
    repeatNull_ = false;
    repeatLeft_ = count - 1;
  }
  return 0;
}

}  // namespace niwelak
