#include "library/formats/record_template.h"

#include <cctype>
#include <stdexcept>

namespace niwelak::internal {
namespace {

class Expander {
 public:
  explicit Expander(std::string_view format) : text_(format) {}

  std::vector<RecordTemplate> run() {
    skipBlanks();
    expect('(');
    items();
    records_.push_back(current_);
    return records_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  RecordTemplate current_;
  std::vector<RecordTemplate> records_;

  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument(std::string(what) + " at position " + std::to_string(pos_) + " of " +
                                std::string(text_));
  }
  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    skipBlanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void expect(char c) {
    if (peek() != c) fail("unexpected character");
    ++pos_;
  }
  int number() {
    skipBlanks();
    if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) fail("number expected");
    int n = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      n = n * 10 + (text_[pos_++] - '0');
    }
    return n;
  }

  // Items up to the matching right parenthesis, which is consumed.
  void items() {
    for (;;) {
      const char c = peek();
      if (c == '\0') fail("format text ends early");
      if (c == ')') {
        ++pos_;
        return;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == '/') {
        ++pos_;
        records_.push_back(current_);
        current_ = {};
        continue;
      }
      if (c == '\'') {
        literal();
        continue;
      }
      int repeat = 1;
      if (std::isdigit(static_cast<unsigned char>(c))) repeat = number();
      const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
      if (k == '(') {
        ++pos_;
        const std::size_t start = pos_;
        for (int r = 0; r < repeat; ++r) {
          pos_ = start;
          items();
        }
      } else if (k == 'H') {
        ++pos_;
        if (pos_ + static_cast<std::size_t>(repeat) > text_.size()) fail("counted text runs past the end");
        current_.text.append(text_.substr(pos_, repeat));
        pos_ += repeat;
      } else if (k == 'X') {
        ++pos_;
        current_.text.append(static_cast<std::size_t>(repeat), ' ');
      } else if (k == 'I' || k == 'F' || k == 'E') {
        ++pos_;
        FieldSlot slot;
        slot.type = k == 'I' ? FieldType::Integer : k == 'F' ? FieldType::Fixed : FieldType::Exponent;
        slot.width = number();
        if (k != 'I') {
          expect('.');
          slot.decimals = number();
        }
        for (int r = 0; r < repeat; ++r) {
          slot.column = static_cast<int>(current_.text.size()) + 1;
          current_.fields.push_back(slot);
          current_.text.append(static_cast<std::size_t>(slot.width), ' ');
        }
      } else {
        fail("item outside the supported subset");
      }
    }
  }

  void literal() {
    ++pos_;  // opening apostrophe
    for (;;) {
      if (pos_ >= text_.size()) fail("literal not closed");
      const char c = text_[pos_++];
      if (c == '\'') {
        if (pos_ < text_.size() && text_[pos_] == '\'') {
          current_.text.push_back('\'');
          ++pos_;
          continue;
        }
        return;
      }
      current_.text.push_back(c);
    }
  }
};

}  // namespace

std::vector<RecordTemplate> expandFormat(std::string_view format) { return Expander(format).run(); }

}  // namespace niwelak::internal
