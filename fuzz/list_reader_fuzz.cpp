// Reads answer lines into the Integer and Real items of a read statement.
//
// Half of the inputs are raw bytes, fed through the keyboard's descriptor
// reader: whatever they hold, every item either gets a value or keeps its
// own, and every failure is one of the read errors.  The other half are
// answers built from a plan (values in their many typed forms, null values,
// repeat counts, slashes, separators and line breaks), whose items must come
// out exactly as planned.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "program/textio/keyboard_lines.h"
#include "program/textio/list_reader.h"

namespace {

using niwelak::Integer;
using niwelak::Real;
using niwelak::fuzz::Bytes;
using niwelak::fuzz::hexFloat;
using niwelak::fuzz::require;

constexpr int MAX_RECORD = 1024;

const std::set<int> READ_ERRORS = {-1, 2507, 2514, 2519, 2530, 2531, 2544, 3023, 3024, 4000};

class PlannedLines : public niwelak::LineSource {
 public:
  explicit PlannedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  int nextLine(std::string& line) override {
    if (next_ >= lines_.size()) return -1;
    line = lines_[next_++];
    return 0;
  }
  std::size_t used() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

struct Item {
  bool isInteger;
  Integer i = 0;
  Real r = 0.0f;
};

std::string describe(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "[" + l + "]";
  return s;
}

bool sameReal(Real a, Real b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// --- raw bytes through the keyboard reader -------------------------------

void rawInput(Bytes& in) {
  const int count = in.small(1, 6);
  const unsigned types = in.byte();
  const int maxRecord = in.small(0, 3) == 0 ? in.small(1, 40) : MAX_RECORD;
  const std::string_view bytes = in.rest();

  const int fd = memfd_create("answers", 0);
  if (fd < 0) return;
  if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    close(fd);
    return;
  }
  lseek(fd, 0, SEEK_SET);
  niwelak::DescriptorLineSource source(fd, maxRecord);
  niwelak::ListReader reader(source);

  // Two statements in a row: the second starts on a line of its own.
  for (int statement = 0; statement < 2; ++statement) {
    std::vector<Item> items(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      items[k].isInteger = ((types >> k) & 1u) != 0;
      items[k].i = 424242;
      items[k].r = 4.25f;
    }
    int error = reader.begin();
    require(error == 0 || READ_ERRORS.count(error), "begin returned " + std::to_string(error));
    for (int k = 0; error == 0 && k < count; ++k) {
      Item before = items[k];
      error = items[k].isInteger ? reader.getInteger(items[k].i) : reader.getReal(items[k].r);
      require(error == 0 || READ_ERRORS.count(error), "item returned " + std::to_string(error));
      if (error != 0) {
        require(items[k].i == before.i && sameReal(items[k].r, before.r), "a failing item changed its value");
      }
      if (items[k].isInteger) require(sameReal(items[k].r, before.r), "an Integer read touched the Real");
    }
    reader.end();
    if (error != 0) break;
  }
  close(fd);
}

// --- planned answers -------------------------------------------------------

// Keeps the first 18 significant digits of a typed mantissa and turns the
// rest into zeros, which is what later digits are worth; the exponent forms
// become "e" so that strtold can read the text.
std::string canonical(const std::string& typed) {
  std::string out;
  int significant = 0;
  std::size_t i = 0;
  for (; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c >= '0' && c <= '9') {
      if (c != '0' || significant > 0) ++significant;
      out += significant > 18 ? '0' : c;
    } else if (c == '.' || ((c == '+' || c == '-') && i == 0)) {
      out += c;
    } else {
      break;
    }
  }
  if (out.find_first_of("0123456789") == std::string::npos) out += '0';
  if (i < typed.size()) {
    out += 'e';
    if (typed[i] == 'E' || typed[i] == 'e' || typed[i] == 'D' || typed[i] == 'd') ++i;
    out += typed.substr(i);
  }
  return out;
}

float pickReal(Bytes& in) {
  switch (in.byte() % 3) {
    case 0:
      return in.real();
    case 1:
      return std::ldexp(static_cast<float>(static_cast<std::int32_t>(in.u32()) >> in.small(0, 24)),
                        -in.small(0, 30));
    default: {
      const long double n = static_cast<std::int32_t>(in.u32() % 20001u) - 10000;
      return static_cast<float>(n * std::pow(10.0L, in.small(-12, 12)));
    }
  }
}

// One of the ways a user may type a real; `expected` is what it is worth.
std::string typeReal(Bytes& in, Real& expected) {
  float f = pickReal(in);
  if (!std::isfinite(f)) f = 1.5f;
  char buf[128];
  std::string s;
  switch (in.byte() % 6) {
    case 0:
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
      s = buf;
      break;
    case 1: {
      // Exponent letter E, e, D or d, or none: a signed exponent alone.
      std::snprintf(buf, sizeof buf, in.byte() & 1 ? "%#.*e" : "%.*e", in.small(0, 24), static_cast<double>(f));
      s = buf;
      const std::size_t e = s.find('e');
      const char letters[] = {'E', 'e', 'D', 'd', 0};
      const char letter = letters[in.small(0, 4)];
      if (letter == 0) {
        s.erase(e, 1);
      } else {
        s[e] = letter;
        if (s[e + 1] == '+' && (in.byte() & 1)) s.erase(e + 1, 1);
      }
      break;
    }
    case 2: {
      // Fixed point, possibly with more digits than count.
      if (std::fabs(f) > 1e20f) f = 1e20f;
      std::snprintf(buf, sizeof buf, "%.*f", in.small(0, 30), static_cast<double>(f));
      s = buf;
      break;
    }
    case 3: {
      // No digit before the point.
      std::snprintf(buf, sizeof buf, "%.*f", in.small(1, 12), static_cast<double>(std::fmod(f, 1.0f)));
      s = buf;
      const std::size_t zero = s.find("0.");
      if (zero != std::string::npos && zero <= 1) s.erase(zero, 1);
      break;
    }
    case 4: {
      // Leading zeros and an explicit plus.
      std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(std::fabs(f)));
      s = std::string(static_cast<std::size_t>(in.small(0, 3)), '0') + buf;
      s = (std::signbit(f) ? "-" : (in.byte() & 1 ? "+" : "")) + s;
      break;
    }
    default: {
      // No mantissa digit at all reads as zero, with the sign typed.
      const char* forms[] = {".", "E5", "-.", "+e-7", "d3", "-D+12", "."};
      s = forms[in.small(0, 6)];
      break;
    }
  }
  expected = static_cast<float>(std::strtold(canonical(s).c_str(), nullptr));
  return s;
}

std::string typeInteger(Bytes& in, Integer& expected) {
  const int shift = in.small(0, 31);
  expected = static_cast<Integer>(in.u32()) >> shift;
  const std::int64_t v = expected;
  const std::uint64_t magnitude = v < 0 ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
  std::string s = v < 0 ? "-" : (in.byte() % 4 == 0 ? "+" : "");
  s += std::string(static_cast<std::size_t>(in.small(0, 12) / 4), '0');
  s += std::to_string(magnitude);
  return s;
}

std::string blanks(Bytes& in, int most) {
  std::string s;
  for (int n = in.small(0, most); n > 0; --n) s += in.byte() & 1 ? ' ' : '\t';
  return s;
}

void plannedInput(Bytes& in) {
  const int count = in.small(1, 8);
  std::vector<Item> items(static_cast<std::size_t>(count));
  std::vector<Item> expected(static_cast<std::size_t>(count));
  const unsigned types = in.byte();
  for (int k = 0; k < count; ++k) {
    items[k].isInteger = ((types >> k) & 1u) != 0;
    items[k].i = 31337;
    items[k].r = -2.75f;
    expected[k] = items[k];
  }

  std::vector<std::string> lines(1);
  auto lineBreak = [&]() {
    lines.emplace_back();
    for (int n = in.small(0, 5) / 4; n > 0; --n) lines.emplace_back(blanks(in, 2));  // empty lines are skipped
  };
  // What the last thing typed leaves behind: nothing yet, a value (which
  // needs a separator) or the comma of a null value (which is one).
  enum { NOTHING, VALUE, NULL_COMMA } last = NOTHING;

  int k = 0;
  while (k < count) {
    const int choice = in.byte() % 16;
    const bool isNull = choice < 3;
    const bool slash = choice == 3;
    const bool repeat = choice >= 4 && choice < 7 && k + 1 < count;

    // The separator in front of this item.
    if (last == VALUE) {
      const int sep = isNull ? 1 : in.small(0, 3);
      if (sep == 0) {
        lines.back() += " " + blanks(in, 2);
      } else if (sep == 1) {
        lines.back() += blanks(in, 2) + "," + blanks(in, 2);
      } else if (sep == 2) {
        lineBreak();
        lines.back() += blanks(in, 2);
      } else {
        lines.back() += blanks(in, 2);
        lineBreak();
        lines.back() += blanks(in, 1) + "," + blanks(in, 1);
      }
    } else if (last == NULL_COMMA) {
      if (in.byte() % 4 == 0) lineBreak();
      lines.back() += blanks(in, 2);
    } else {
      lines.back() += blanks(in, 2);
    }

    if (slash) {
      lines.back() += "/";
      break;  // every later item keeps its value
    }
    if (isNull) {
      lines.back() += ",";
      last = NULL_COMMA;
      ++k;
      continue;
    }
    if (repeat) {
      const int r = in.small(2, count - k);
      bool mixed = false;
      for (int j = k; j < k + r; ++j) mixed = mixed || items[j].isInteger != items[k].isInteger;
      std::string value;
      if (in.byte() % 4 == 0) {
        // "r*" alone: r null values.
        lines.back() += std::to_string(r) + "*";
        if (in.byte() & 1) lines.back() += " ";
      } else {
        Integer iv = 0;
        Real rv = 0.0f;
        if (items[k].isInteger || mixed) {
          value = typeInteger(in, iv);
          rv = static_cast<float>(std::strtold(value.c_str(), nullptr));
        } else {
          value = typeReal(in, rv);
        }
        lines.back() += std::to_string(r) + "*" + value;
        for (int j = k; j < k + r; ++j) {
          if (items[j].isInteger) {
            expected[j].i = iv;
          } else {
            expected[j].r = rv;
          }
        }
      }
      last = VALUE;
      k += r;
      continue;
    }
    if (items[k].isInteger) {
      lines.back() += typeInteger(in, expected[k].i);
    } else {
      lines.back() += typeReal(in, expected[k].r);
    }
    last = VALUE;
    ++k;
  }
  // Whatever follows the last item on its line is ignored.
  if (in.byte() % 3 == 0) lines.back() += " 1 2 junk)(/";
  // The next statement reads a line of its own.
  lines.emplace_back("  77");

  PlannedLines source(lines);
  niwelak::ListReader reader(source);
  const std::string what = "answers " + describe(lines);
  require(reader.begin() == 0, what + ": begin failed");
  for (int j = 0; j < count; ++j) {
    const int error = items[j].isInteger ? reader.getInteger(items[j].i) : reader.getReal(items[j].r);
    require(error == 0, what + ": item " + std::to_string(j + 1) + " failed with " + std::to_string(error));
    if (items[j].isInteger) {
      require(items[j].i == expected[j].i, what + ": item " + std::to_string(j + 1) + " read " +
                                               std::to_string(items[j].i) + ", planned " +
                                               std::to_string(expected[j].i));
    } else {
      require(sameReal(items[j].r, expected[j].r), what + ": item " + std::to_string(j + 1) + " read " +
                                                       hexFloat(items[j].r) + ", planned " + hexFloat(expected[j].r));
    }
  }
  reader.end();
  require(source.used() == lines.size() - 1, what + ": read lines it did not need");
  Integer next = 0;
  require(reader.begin() == 0 && reader.getInteger(next) == 0 && next == 77,
          what + ": the next statement did not start on a new line");
  reader.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  if (in.byte() & 1) {
    rawInput(in);
  } else {
    plannedInput(in);
  }
  return 0;
}
