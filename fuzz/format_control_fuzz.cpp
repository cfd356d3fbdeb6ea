// Runs format texts over random items with a record sink that keeps what it
// gets.
//
// Raw inputs are arbitrary texts: every statement ends in success or in one
// of the format errors, and no record is longer than the maximum record
// length.  Planned inputs are texts built from a tree of items (literals,
// counted texts, skips, record ends, repeated fields, nested repeated groups)
// and written with the freedom the notation allows (blanks, letter case,
// slashes with or without commas); a walk of the tree, which states format
// control in its plainest form, says which records and which error the
// statement must give.
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "program/textio/field_render.h"
#include "program/textio/format_control.h"

namespace {

using niwelak::Integer;
using niwelak::Real;
using niwelak::fuzz::Bytes;
using niwelak::fuzz::require;

const std::set<int> FORMAT_ERRORS = {2501, 2504, 2505, 2508, 2512, 2515, 2516,
                                     2525, 2527, 2529, 2536, 2548};
constexpr int SINK_FULL = 3033;
constexpr std::size_t MOST_RECORDS = 4000;

// Keeps the records; after MOST_RECORDS it fails like a full disk, which
// also bounds texts that would emit records for ever.
class CapturingSink : public niwelak::RecordSink {
 public:
  explicit CapturingSink(int maxLength) : maxLength_(maxLength) {}
  int emit(std::string_view record) override {
    require(record.size() <= static_cast<std::size_t>(maxLength_),
            "a record of " + std::to_string(record.size()) + " characters exceeds " + std::to_string(maxLength_));
    if (records.size() >= MOST_RECORDS) return SINK_FULL;
    records.emplace_back(record);
    return 0;
  }
  std::vector<std::string> records;

 private:
  int maxLength_;
};

struct Item {
  bool isInteger;
  Integer i;
  Real r;
};

std::vector<Item> pickItems(Bytes& in, int most) {
  std::vector<Item> items(static_cast<std::size_t>(in.small(0, most)));
  const unsigned types = in.u32();
  for (std::size_t k = 0; k < items.size(); ++k) {
    items[k].isInteger = ((types >> k) & 1u) != 0;
    // Both values are set: a planned text may change the item's type.
    items[k].i = static_cast<Integer>(in.u32()) >> in.small(0, 31);
    items[k].r = in.byte() & 1 ? in.real() : std::ldexp(static_cast<float>(in.u32() >> 8), -in.small(0, 40));
  }
  return items;
}

// Runs the statement as the write layer does: items in order, then the end,
// stopping at the first error.
int runStatement(niwelak::FormatControl& control, const std::vector<Item>& items) {
  for (const Item& item : items) {
    const int error = item.isInteger ? control.putInteger(item.i) : control.putReal(item.r);
    if (error != 0) return error;
  }
  return control.end();
}

// --- raw texts ----------------------------------------------------------

// A text may legitimately ask for an enormous amount of work ("(99999(99999
// (1X)))" loops without emitting anything); such inputs prove nothing and
// would only time out, so texts whose nested repeat counts multiply beyond
// a bound are skipped.  The scan follows the lexical rules closely enough
// to step over literals and counted texts.
bool boundedWork(std::string_view t) {
  constexpr long long BOUND = 20000;
  std::vector<long long> product{1};
  long long pending = 0;
  bool havePending = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      pending = std::min<long long>(pending * 10 + (c - '0'), 1LL << 40);
      havePending = true;
      continue;
    }
    if (c == ' ' || c == '\t') continue;
    const long long count = havePending ? std::max<long long>(pending, 1) : 1;
    havePending = false;
    pending = 0;
    if (c == '\'') {
      for (++i; i < t.size(); ++i) {
        if (t[i] == '\'') {
          if (i + 1 < t.size() && t[i + 1] == '\'') {
            ++i;
          } else {
            break;
          }
        }
      }
    } else if (c == 'H' || c == 'h') {
      if (count > 1) i += static_cast<std::size_t>(std::min<long long>(count, static_cast<long long>(t.size())));
    } else if (c == '(') {
      product.push_back(std::min<long long>(product.back() * count, BOUND + 1));
      if (product.back() > BOUND) return false;
    } else if (c == ')') {
      if (product.size() > 1) product.pop_back();
    } else if (product.back() * count > BOUND) {
      return false;
    }
  }
  return true;
}

void rawText(Bytes& in) {
  const int maxLength = in.byte() & 1 ? in.small(1, 120) : 1024;
  const std::vector<Item> items = pickItems(in, 12);
  const std::string_view text = in.rest();
  if (!boundedWork(text)) return;
  CapturingSink sink(maxLength);
  niwelak::FormatControl control(text, maxLength, sink);
  const int error = runStatement(control, items);
  require(error == 0 || error == SINK_FULL || FORMAT_ERRORS.count(error),
          "unexpected result " + std::to_string(error) + " for text '" + std::string(text) + "'");
}

// --- planned texts ---------------------------------------------------------

struct Node {
  enum Kind { LITERAL, COUNTED, SKIP, SLASH, FIELD, GROUP } kind;
  std::string text;  // LITERAL, COUNTED
  int n = 1;         // SKIP count; FIELD and GROUP repeat count
  char letter = 'I';
  int w = 1, d = 0;
  bool countWritten = false;  // a repeat count of 1 typed explicitly
  std::vector<Node> children;
};

bool holdsField(const Node& node) {
  if (node.kind == Node::FIELD) return true;
  for (const Node& child : node.children) {
    if (holdsField(child)) return true;
  }
  return false;
}

std::string pickText(Bytes& in, int most) {
  static const char alphabet[] = " abcXYZ019'\"(),/*-+.=:;";
  std::string s;
  for (int n = in.small(1, most); n > 0; --n) s += alphabet[in.byte() % (sizeof alphabet - 1)];
  return s;
}

Node pickNode(Bytes& in, int depth) {
  Node node;
  const int choice = in.byte() % (depth < 3 ? 7 : 6);
  switch (choice) {
    case 0:
      node.kind = Node::LITERAL;
      node.text = in.byte() % 8 == 0 ? "" : pickText(in, 12);
      break;
    case 1:
      node.kind = Node::COUNTED;
      node.text = pickText(in, 12);
      break;
    case 2:
      node.kind = Node::SKIP;
      node.n = in.small(1, 12);
      break;
    case 3:
      node.kind = Node::SLASH;
      break;
    case 4:
    case 5:
      node.kind = Node::FIELD;
      node.letter = "IFE"[in.small(0, 2)];
      node.w = in.small(1, 24);
      node.d = node.letter == 'I' ? 0 : in.small(0, node.w);
      node.n = in.small(0, 3) == 0 ? in.small(1, 4) : 1;
      node.countWritten = node.n == 1 && in.byte() % 4 == 0;
      break;
    default: {
      node.kind = Node::GROUP;
      node.n = in.small(1, 3);
      node.countWritten = node.n == 1 && in.byte() % 2 == 0;
      for (int k = in.small(0, 4); k > 0; --k) node.children.push_back(pickNode(in, depth + 1));
      break;
    }
  }
  return node;
}

// Blanks and tabs are ignored outside literals and counted texts.
std::string pad(Bytes& in) {
  switch (in.byte() % 8) {
    case 0:
      return " ";
    case 1:
      return "\t ";
    default:
      return "";
  }
}

// A number as typed: now and then with a blank between its digits.
std::string number(Bytes& in, int n) {
  std::string s = std::to_string(n);
  if (s.size() > 1 && in.byte() % 6 == 0) s.insert(1, " ");
  return s;
}

char letterCase(Bytes& in, char c) { return in.byte() & 1 ? static_cast<char>(c - 'A' + 'a') : c; }

std::string serialize(Bytes& in, const std::vector<Node>& nodes);

std::string serialize(Bytes& in, const Node& node) {
  switch (node.kind) {
    case Node::LITERAL: {
      std::string s = "'";
      for (char c : node.text) s += c == '\'' ? std::string("''") : std::string(1, c);
      return s + "'";
    }
    case Node::COUNTED:
      return number(in, static_cast<int>(node.text.size())) + letterCase(in, 'H') + node.text;
    case Node::SKIP:
      return number(in, node.n) + letterCase(in, 'X');
    case Node::SLASH:
      return "/";
    case Node::FIELD: {
      std::string s = node.n > 1 || node.countWritten ? number(in, node.n) + pad(in) : "";
      s += letterCase(in, node.letter) + pad(in) + number(in, node.w);
      if (node.letter != 'I') s += pad(in) + "." + pad(in) + number(in, node.d);
      return s;
    }
    case Node::GROUP: {
      const std::string count = node.n > 1 || node.countWritten ? number(in, node.n) : "";
      return count + pad(in) + "(" + serialize(in, node.children) + ")";
    }
  }
  return "";
}

std::string serialize(Bytes& in, const std::vector<Node>& nodes) {
  std::string s;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    if (k > 0) {
      // A slash separates by itself; commas next to it are optional.
      const bool slash = nodes[k - 1].kind == Node::SLASH || nodes[k].kind == Node::SLASH;
      s += pad(in) + (slash ? (in.byte() % 3 == 0 ? "," : "") : ",") + pad(in);
    }
    s += serialize(in, nodes[k]);
  }
  return s + pad(in);
}

// Format control in its plainest form: a walk of the tree that fills a
// record, emits it at every slash and at reversion, takes one item per field
// and stops at the first field that finds no item waiting.
class Walk {
 public:
  // With `adapt`, every item is first turned into the type its field wants,
  // so that most statements get past their first fields.
  Walk(int maxLength, std::vector<Item>& items, bool adapt)
      : maxLength_(maxLength), items_(items), adapt_(adapt), record_(static_cast<std::size_t>(maxLength), ' ') {}

  // Returns the statement's result; `records` holds what was emitted before.
  int run(const std::vector<Node>& top) {
    bool anyField = false;
    std::size_t restart = 0;
    for (std::size_t k = 0; k < top.size(); ++k) {
      anyField = anyField || holdsField(top[k]);
      if (top[k].kind == Node::GROUP) restart = holdsField(top[k]) ? k : 0;
    }
    // Reversion resumes at the last group of the outer level when it holds
    // a field, otherwise at the first item.
    std::size_t from = 0;
    for (;;) {
      for (std::size_t k = from; k < top.size(); ++k) {
        if (const int status = walk(top[k]); status != 0) return status == STOPPED ? emit() : status;
      }
      if (next_ == items_.size()) return emit();
      if (!anyField) return 2548;
      if (const int error = emit(); error != 0) return error;
      from = restart;
    }
  }

  std::vector<std::string> records;

 private:
  static constexpr int STOPPED = -100;

  int emit() {
    if (records.size() >= MOST_RECORDS) return SINK_FULL;
    records.emplace_back(record_.substr(0, static_cast<std::size_t>(h_ - 1)));
    record_.assign(static_cast<std::size_t>(maxLength_), ' ');
    p_ = h_ = 1;
    return 0;
  }

  int put(const std::string& text, int error) {
    if (text.empty()) return 0;
    if (p_ - 1 + static_cast<int>(text.size()) > maxLength_) return error;
    record_.replace(static_cast<std::size_t>(p_ - 1), text.size(), text);
    p_ += static_cast<int>(text.size());
    h_ = std::max(h_, p_);
    return 0;
  }

  int walk(const Node& node) {
    switch (node.kind) {
      case Node::LITERAL:
      case Node::COUNTED:
        return put(node.text, 2501);
      case Node::SKIP:
        // A skip stops at the end of the record; what needs a position
        // beyond it fails there.
        p_ = std::min(p_ + node.n, maxLength_ + 1);
        h_ = std::max(h_, p_);
        return 0;
      case Node::SLASH:
        return emit();
      case Node::FIELD:
        for (int rep = 0; rep < node.n; ++rep) {
          if (next_ == items_.size()) return STOPPED;
          Item& item = items_[next_++];
          if (adapt_) item.isInteger = node.letter == 'I';
          if (node.letter == 'I' && !item.isInteger) return 2525;
          if (node.letter != 'I' && item.isInteger) return 2527;
          std::string field;
          if (node.letter == 'I') {
            field = niwelak::renderInteger(item.i, node.w);
          } else if (node.letter == 'F') {
            field = niwelak::renderFixed(item.r, node.w, node.d);
          } else {
            field = niwelak::renderExponent(item.r, node.w, node.d);
          }
          if (const int error = put(field, 2504); error != 0) return error;
        }
        return 0;
      case Node::GROUP:
        for (int rep = 0; rep < node.n; ++rep) {
          for (const Node& child : node.children) {
            if (const int status = walk(child); status != 0) return status;
          }
        }
        return 0;
    }
    return 0;
  }

  int maxLength_;
  std::vector<Item>& items_;
  bool adapt_;
  std::size_t next_ = 0;
  std::string record_;
  int p_ = 1, h_ = 1;
};

void plannedText(Bytes& in) {
  const int maxLength = in.byte() & 1 ? in.small(1, 90) : 1024;
  std::vector<Item> items = pickItems(in, 12);
  std::vector<Node> top;
  for (int k = in.small(0, 6); k > 0; --k) top.push_back(pickNode(in, 0));
  const std::string text = pad(in) + "(" + serialize(in, top) + ")";

  if (in.byte() % 4 != 0) {
    Walk fit(maxLength, items, true);
    fit.run(top);
  }
  Walk walk(maxLength, items, false);
  const int expected = walk.run(top);

  CapturingSink sink(maxLength);
  niwelak::FormatControl control(text, maxLength, sink);
  const int got = runStatement(control, items);
  const std::string what = "text " + text + " with " + std::to_string(items.size()) + " items, record length " +
                           std::to_string(maxLength);
  require(got == expected, what + ": result " + std::to_string(got) + ", expected " + std::to_string(expected));
  require(sink.records.size() == walk.records.size(),
          what + ": " + std::to_string(sink.records.size()) + " records, expected " +
              std::to_string(walk.records.size()));
  for (std::size_t k = 0; k < sink.records.size(); ++k) {
    require(sink.records[k] == walk.records[k], what + ": record " + std::to_string(k + 1) + " is '" +
                                                    sink.records[k] + "', expected '" + walk.records[k] + "'");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  if (in.byte() & 1) {
    rawText(in);
  } else {
    plannedText(in);
  }
  return 0;
}
