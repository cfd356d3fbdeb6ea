/*
 * Writes a list of facts as one flat JSON object and reads such an object back. In writing, the
 * kind of a fact picks its JSON form, and a value that does not fit that form becomes a quoted
 * string. In reading, a hand-written parser walks the text once with a single position: object
 * checks each key and leaves the value to member, which tells the kind from the first characters.
 * The first error ends the walk and leaves a message with its line. Both directions share the
 * number grammar of numberLength.
 */
#include "library/formats/provenance_json.h"

#include <cstdio>
#include <set>

#include "library/formats/shell_quoting.h"
#include "library/formats/shown_text.h"

namespace niwelak::generate {
namespace {

// JSON's number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
std::size_t numberLength(std::string_view text) {
  // Gives the length of the number at the start of the text, or 0 when none stands there or it
  // breaks off, as in 1. or 1e. No digit is taken after a leading 0, so 01 gives 1: isJsonNumber
  // then sees a length that is not the whole text, and the reader trips over the digit left
  // behind.
  std::size_t i = 0;
  const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  if (i < text.size() && text[i] == '-') ++i;
  if (!digit(i)) return 0;
  if (text[i] == '0') {
    ++i;
  } else {
    while (digit(i)) ++i;
  }
  if (i < text.size() && text[i] == '.') {
    if (!digit(++i)) return 0;
    while (digit(i)) ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit(i)) return 0;
    while (digit(i)) ++i;
  }
  return i;
}

bool isJsonNumber(std::string_view text) { return !text.empty() && numberLength(text) == text.size(); }

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      // The six characters of the escape and the closing null fit in 8.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
      ++i;
    } else if (const std::size_t n = utf8SequenceLength(text, i); n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += "\\ufffd";  // a byte that is not UTF-8 has no place in JSON
      ++i;
    }
  }
  return out + "\"";
}

// A break out of the switch means that the value does not fit its kind. It is then written as a
// string, so a Number that holds inf or .5 still leaves valid JSON.
std::string value(const Fact& f) {
  switch (f.kind) {
    case Fact::Kind::Number:
      if (isJsonNumber(f.value)) return f.value;
      break;
    case Fact::Kind::Flag:
      if (f.value == "yes") return "true";
      if (f.value == "no") return "false";
      break;
    case Fact::Kind::Numbers: {
      std::string out = "[";
      std::string_view rest = f.value;
      bool valid = true;
      while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view element = rest.substr(0, comma);
        valid = valid && isJsonNumber(element);
        // Before the first element out holds the bracket alone, so 1,2.5 becomes [1, 2.5]. An
        // empty value skips the loop and gives [].
        out += (out.size() > 1 ? ", " : "") + std::string(element);
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
      }
      if (valid) return out + "]";
      break;
    }
    case Fact::Kind::Text:
      break;
  }
  return quoted(f.value);
}

// The parsing methods start at at_ and move it past what they took. When member, string, number,
// escape or hex4 returns false, fail has already been called, so callers just pass the failure on.
// The text is viewed, not copied, and must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Provenance> object() {
    Provenance facts;
    std::set<std::string> keys;
    space();
    if (!take('{')) return fail("expected the object that opens with {");
    space();
    if (!take('}')) {
      for (;;) {
        space();
        const int keyLine = line_;
        std::string key;
        if (!string(key)) return std::nullopt;
        if (!isFactKey(key)) return fail("\"" + shownText(key) + "\" is not a key of a fact", keyLine);
        if (!keys.insert(key).second) return fail("the key \"" + shownText(key) + "\" stands twice", keyLine);
        space();
        if (!take(':')) return fail("expected : after the key \"" + shownText(key) + "\"");
        space();
        Fact fact{key, {}, Fact::Kind::Text};
        if (!member(fact)) return std::nullopt;
        facts.push_back(std::move(fact));
        space();
        // After a comma the loop insists on another key, so a comma before the closing brace is an
        // error.
        if (take(',')) continue;
        if (take('}')) break;
        return fail("expected , or } after the value of \"" + shownText(key) + "\"");
      }
    }
    space();
    if (at_ != text_.size()) return fail("expected nothing after the object");
    return facts;
  }

  const std::string& why() const { return why_; }

 private:
  // The value must come in empty, because the list branch appends to it.
  bool member(Fact& fact) {
    if (peek('"')) {
      fact.kind = Fact::Kind::Text;
      return string(fact.value);
    }
    // Only the prefix is matched: truex leaves the x, and object then fails for want of a comma or
    // a brace.
    if (rest().starts_with("true")) {
      at_ += 4;
      fact = {fact.key, "yes", Fact::Kind::Flag};
      return true;
    }
    if (rest().starts_with("false")) {
      at_ += 5;
      fact = {fact.key, "no", Fact::Kind::Flag};
      return true;
    }
    if (take('[')) {
      fact.kind = Fact::Kind::Numbers;
      space();
      // The value stays empty, which is how numbersFact knows a list of no numbers.
      if (take(']')) return true;
      for (;;) {
        space();
        std::string number;
        // The local string hides the method of the same name, hence this.
        if (!this->number(number)) return false;
        fact.value += (fact.value.empty() ? "" : ",") + number;
        space();
        if (take(',')) continue;
        if (take(']')) return true;
        fail("expected , or ] in the list of \"" + shownText(fact.key) + "\"");
        return false;
      }
    }
    fact.kind = Fact::Kind::Number;
    return number(fact.value);
  }

  bool number(std::string& out) {
    const std::size_t n = numberLength(rest());
    // Any value that member does not recognise also ends up here, so the message names all the
    // forms.
    if (n == 0) {
      fail("expected a string, a number, a list of numbers, true or false");
      return false;
    }
    out = std::string(rest().substr(0, n));
    at_ += n;
    return true;
  }

  bool string(std::string& out) {
    if (!take('"')) {
      fail("expected a string in double quotes");
      return false;
    }
    out.clear();
    for (;;) {
      if (at_ >= text_.size()) {
        fail("the string does not end");
        return false;
      }
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      // This refuses a raw newline too, which is why the line count can be kept in space alone.
      if (c < 0x20 || c == 0x7f) {
        fail("a control character stands unescaped in a string");
        return false;
      }
      if (c == '\\') {
        if (!escape(out)) return false;
        continue;
      }
      const std::size_t n = utf8SequenceLength(text_, at_);
      if (n == 0) {
        fail("a byte that is not UTF-8 stands in a string");
        return false;
      }
      out.append(text_.substr(at_, n));
      at_ += n;
    }
  }

  // Starts with at_ on the backslash and leaves it after the whole escape, both halves of a
  // surrogate pair included.
  bool escape(std::string& out) {
    ++at_;
    if (at_ >= text_.size()) {
      fail("the string does not end");
      return false;
    }
    const char c = text_[at_++];
    // A fact is one line: the escapes of control characters (\n, \t,
    // \u0000 ...) are JSON, but no value the writer writes holds them.
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'u': break;
      case 'b': case 'f': case 'n': case 'r': case 't':
        fail("a value holds a control character, which no fact does");
        return false;
      default:
        fail("\\" + shownText(std::string_view(&c, 1)) + " is not an escape of JSON");
        return false;
    }
    unsigned long code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      unsigned long low = 0;
      if (!rest().starts_with("\\u")) {
        fail("a high surrogate is not followed by a low one");
        return false;
      }
      at_ += 2;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) {
        fail("a high surrogate is not followed by a low one");
        return false;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      fail("a low surrogate stands alone");
      return false;
    } else if (code < 0x20 || code == 0x7f) {
      fail("a value holds a control character, which no fact does");
      return false;
    }
    appendUtf8(out, code);
    return true;
  }

  bool hex4(unsigned long& code) {
    code = 0;
    for (int k = 0; k < 4; ++k) {
      if (at_ >= text_.size()) {
        fail("\\u needs four hexadecimal digits");
        return false;
      }
      const char h = text_[at_++];
      unsigned digit = 0;
      if (h >= '0' && h <= '9') {
        digit = static_cast<unsigned>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        digit = static_cast<unsigned>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        digit = static_cast<unsigned>(h - 'A' + 10);
      } else {
        fail("\\u needs four hexadecimal digits");
        return false;
      }
      code = code * 16 + digit;
    }
    return true;
  }

  // The lead byte tells the length and the others carry 6 bits each: 0xE9 becomes C3 A9, and
  // 0x1F600 becomes F0 9F 98 80. Surrogates do not get this far, as escape has joined or refused
  // them.
  static void appendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  void space() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++at_;
    }
  }

  bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool take(char c) {
    if (!peek(c)) return false;
    ++at_;
    return true;
  }
  std::string_view rest() const { return text_.substr(at_); }

  std::nullopt_t fail(const std::string& what, int line = 0) {
    if (why_.empty()) why_ = "line " + std::to_string(line > 0 ? line : line_) + ": " + what;
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::string why_;
};

}  // namespace

std::string provenanceJson(const Provenance& facts) {
  std::string out = "{\n";
  for (std::size_t i = 0; i < facts.size(); ++i) {
    // JSON allows no comma after the last member. Keys are not checked here, but the reader
    // refuses one that stands twice or fails isFactKey.
    out += "  " + quoted(facts[i].key) + ": " + value(facts[i]) + (i + 1 < facts.size() ? ",\n" : "\n");
  }
  return out + "}\n";
}

std::string provenanceJsonLine(const Provenance& facts) {
  std::string out = "{";
  for (std::size_t i = 0; i < facts.size(); ++i) {
    out += quoted(facts[i].key) + ": " + value(facts[i]) + (i + 1 < facts.size() ? ", " : "");
  }
  return out + "}";
}

// On success why keeps whatever the caller had in it, so the result is what tells failure.
std::optional<Provenance> readProvenanceJson(std::string_view text, std::string& why) {
  Reader reader(text);
  std::optional<Provenance> facts = reader.object();
  if (!facts) why = reader.why();
  return facts;
}

}  // namespace niwelak::generate
