// The JSON reader and writer of road descriptions.  nlohmann-json parses
// the text through its event (SAX) interface, which builds the tree of
// road_description_tree.h with the line of every value and refuses a key
// given twice (its document would keep the last one silently).  The
// writer gives the whole description on one line, with every key it has
// and every number in the shortest form that reads back to the same
// double, so that reading it makes the same road.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "library/formats/road_description_tree.h"
#include "library/formats/shown_text.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_events.h"
#include "niwelak/error.h"
#include "niwelak/road_class.h"
#include "niwelak/road_description.h"

namespace niwelak::internal {
namespace {

// The parser reads its input through this iterator, which keeps how far
// it has got: the place, and so the line, of the value it has just read.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    if (at_ > *furthest_) *furthest_ = at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** furthest_;
};

constexpr std::size_t MAX_DEPTH = 32;

class TreeBuilder {
 public:
  using json = nlohmann::json;

  TreeBuilder(std::string_view text, const std::string& name) : text_(text), name_(name), read_(text.data()) {}

  bool null() { return value(other("null")); }
  bool boolean(bool v) {
    DescriptionNode n;
    n.kind = DescriptionNode::Kind::Flag;
    n.flag = v;
    return value(std::move(n));
  }
  bool number_integer(json::number_integer_t v) {
    DescriptionNode n;
    n.kind = DescriptionNode::Kind::Integer;
    n.negative = v < 0;
    n.magnitude = v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
    return value(std::move(n));
  }
  bool number_unsigned(json::number_unsigned_t v) {
    DescriptionNode n;
    n.kind = DescriptionNode::Kind::Integer;
    n.magnitude = v;
    return value(std::move(n));
  }
  bool number_float(json::number_float_t v, const json::string_t&) {
    DescriptionNode n;
    n.kind = DescriptionNode::Kind::Real;
    n.real = v;
    return value(std::move(n));
  }
  bool string(json::string_t& v) {
    DescriptionNode n;
    n.kind = DescriptionNode::Kind::Text;
    n.text = std::move(v);
    return value(std::move(n));
  }
  bool binary(json::binary_t&) { return value(other("binary data")); }
  bool start_object(std::size_t) { return open(DescriptionNode::Kind::Table); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(DescriptionNode::Kind::Array); }
  bool end_array() { return close(); }
  bool key(json::string_t& k) {
    // A set, not a search of the table: an object of a million keys is
    // read in proportion to its length.
    if (!keys_.back().insert(k).second) {
      fail(lineNow(), "the key '" + generate::shownText(k) + "' is given twice in one object");
    }
    key_ = std::move(k);
    keyLine_ = lineNow();
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 4:
    // syntax error ..." without its number and place, which the message
    // gives in its own way.
    std::string why = e.what();
    if (const auto colon = why.find(": "); why.rfind("[json.exception", 0) == 0 && colon != std::string::npos) {
      why = why.substr(colon + 2);
    }
    fail(lineAt(std::min(position, text_.size())), "not JSON: " + generate::shownText(why));
  }

  DescriptionNode take() { return std::move(root_); }

  const char** furthest() { return &read_; }

 private:
  DescriptionNode other(const char* what) {
    DescriptionNode n;
    n.text = what;
    return n;
  }

  [[noreturn]] void fail(int line, const std::string& why) const {
    throw Error(Error::Kind::InvalidArgument, name_ + ":" + std::to_string(line) + ": " + why);
  }

  // The line of the last character read but one: a number is known to
  // end only at the character after it, which may be a line end.
  int lineNow() { return lineAt(static_cast<std::size_t>(read_ - text_.data())); }
  int lineAt(std::size_t consumed) {
    const std::size_t upTo = consumed > 0 ? consumed - 1 : 0;
    if (upTo < counted_) {  // the parser never goes back, but be safe
      counted_ = 0;
      line_ = 1;
    }
    for (; counted_ < upTo; ++counted_) {
      if (text_[counted_] == '\n') ++line_;
    }
    return line_;
  }

  bool value(DescriptionNode n) {
    n.line = lineNow();
    place(std::move(n));
    return true;
  }

  DescriptionNode* place(DescriptionNode n) {
    if (open_.empty()) {
      root_ = std::move(n);
      return &root_;
    }
    DescriptionNode& parent = *open_.back();
    if (parent.kind == DescriptionNode::Kind::Table) {
      n.line = keyLine_;
      n.key = std::move(key_);
    }
    parent.items.push_back(std::move(n));
    return &parent.items.back();
  }

  bool open(DescriptionNode::Kind kind) {
    if (open_.size() >= MAX_DEPTH) fail(lineNow(), "objects and arrays nested deeper than a road description's");
    DescriptionNode n;
    n.kind = kind;
    n.line = lineNow();
    open_.push_back(place(std::move(n)));
    keys_.emplace_back();
    return true;
  }

  bool close() {
    open_.pop_back();
    keys_.pop_back();
    return true;
  }

  std::string_view text_;
  const std::string& name_;
  const char* read_;
  std::size_t counted_ = 0;
  int line_ = 1;
  DescriptionNode root_;
  // The tables and arrays being read, innermost last.  Pointers into
  // their parents' items stay valid: nothing is added to a parent while
  // one of its children is open.
  std::vector<DescriptionNode*> open_;
  std::vector<std::unordered_set<std::string>> keys_;  // of each open table so far
  std::string key_;
  int keyLine_ = 0;
};

// The shortest decimal form that reads back to the same double; null for
// a value JSON has no number for (a description that was never checked).
void appendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // "-0" reads as the integer 0, whose sign is gone: a negative zero is
  // written as the number it is.
  if (v == 0.0 && std::signbit(v)) {
    out += "-0.0";
    return;
  }
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, end);
}

class Writer {
 public:
  void key(std::string_view k) {
    out_ += first_ ? "" : ",";
    first_ = false;
    out_ += '"';
    out_ += k;
    out_ += "\":";
  }
  void number(std::string_view k, double v) {
    key(k);
    appendNumber(out_, v);
  }
  void count(std::string_view k, std::uint64_t v) {
    key(k);
    out_ += std::to_string(v);
  }
  void text(std::string_view k, const std::string& v) {
    key(k);
    out_ += nlohmann::json(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  void open(char bracket) {
    out_ += bracket;
    first_ = true;
  }
  void close(char bracket) {
    out_ += bracket;
    first_ = false;
  }
  void item() {
    if (!first_) out_ += ",";
    first_ = true;
  }
  void raw(std::string_view s) { out_ += s; }
  std::string& out() { return out_; }

 private:
  std::string out_;
  bool first_ = true;
};

bool sameClass(const std::optional<RoadClass>& named, const RoadClass& c) {
  return named && named->we == c.we && named->gwm0 == c.gwm0 && named->label == c.label;
}

// The class by the name that makes it again exactly: a catalogue code, an
// ISO 8608 letter at its own level, or else WE and GWM0 themselves (a
// level Gd(n0) would pass through a power and could come back a bit off).
void writeClass(Writer& w, const RoadClass& c, bool drawLevel) {
  const std::string prefix = "ISO 8608 class ";
  const bool byLetter = c.code == 0 && c.label.size() == prefix.size() + 1 && c.label.rfind(prefix, 0) == 0;
  if (c.code != 0 && sameClass(generate::catalogueClass(c.code), c)) {
    w.count("class", static_cast<std::uint64_t>(c.code));
  } else if (byLetter && sameClass(generate::iso8608Class(c.label.back()), c)) {
    w.text("iso8608", c.label.substr(prefix.size()));
    if (drawLevel) w.text("class_level", "random");
  } else {
    w.number("we", c.we);
    w.number("gwm0", c.gwm0);
  }
  if (c.weAbove) w.number("we_above", *c.weAbove);
}

// The keys of its kind only, as the reader takes them.
void writeEvent(Writer& w, const RoadEvent& e) {
  using K = RoadEvent::Kind;
  w.text("type", generate::eventKindName(e.kind));
  w.number("at", e.at);
  const bool sized = e.kind != K::Step && e.kind != K::Sine;
  if (sized) w.number("length", e.length);
  if (e.kind == K::Pothole || e.kind == K::Joint) w.number("depth", e.depth);
  if (e.kind == K::Hump || e.kind == K::Cleat || e.kind == K::Step) w.number("height", e.height);
  if (e.kind == K::Pothole || e.kind == K::Hump) {
    if (e.shape != RoadEvent::Shape::Default) w.text("shape", generate::eventShapeName(e.shape));
  }
  if (e.kind == K::Pothole || e.kind == K::Hump || e.kind == K::Step || e.kind == K::Cleat) w.number("ramp", e.ramp);
  if (e.kind == K::Sine || e.kind == K::Sweep) {
    w.number("amplitude", e.amplitude);
    w.number("wavelength", e.wavelength);
  }
  if (e.kind == K::Sine) w.number("cycles", e.cycles);
  if (e.kind == K::Sweep) {
    w.number("wavelength_end", e.wavelengthEnd);
    w.text("law", e.law == RoadEvent::SweepLaw::Linear ? "linear" : "logarithmic");
  }
  w.number("centre", e.centre);
  if (std::isfinite(e.width)) w.number("width", e.width);
}

void writeSection(Writer& w, const RoadSection& s) {
  const GenerateOptions& o = s.spectrum;
  w.number("length", s.length);
  if (s.transition) w.number("transition", *s.transition);
  writeClass(w, o.roadClass, o.drawLevel);
  w.key("band");
  w.raw("[");
  appendNumber(w.out(), o.waveLow);
  w.raw(",");
  appendNumber(w.out(), o.waveHigh);
  w.raw("]");
  w.number("tyre", o.tyreHalfLength);
  w.number("coherence", o.coherence);
  w.number("kurtosis", o.kurtosis);
  w.number("variance_hold", o.kurtosisHold);
  if (o.targetIri) {
    w.number("target_iri", *o.targetIri);
    w.text("target_iri_of", o.targetIriEachTrack ? "each" : "mean");
  }
  if (o.targetRms) w.number("target_rms", *o.targetRms);
}

}  // namespace

DescriptionNode jsonDescriptionTree(std::string_view text, const std::string& name) {
  TreeBuilder builder(text, name);
  const CountingIterator first(text.data(), builder.furthest()), last(text.data() + text.size(), builder.furthest());
  nlohmann::json::sax_parse(first, last, &builder);
  return builder.take();
}

}  // namespace niwelak::internal

namespace niwelak {

std::string roadDescriptionJson(const RoadDescription& d) {
  internal::Writer w;
  const GenerateOptions& o = d.road;
  w.open('{');
  if (d.seedGiven) w.count("seed", o.seed);
  w.text("stream", randomStreamName(o.stream));
  w.count("realizations", o.realizations);
  w.count("tracks", static_cast<std::uint64_t>(o.tracks < 0 ? 0 : o.tracks));
  w.number("track_spacing", o.trackSpacing);
  w.number("step", o.step);
  w.number("lead_in", o.leadIn);
  if (o.blend) w.number("blend", *o.blend);
  w.number("transition", d.transition);
  w.key("section");
  w.open('[');
  for (const RoadSection& s : d.sections) {
    w.item();
    w.open('{');
    internal::writeSection(w, s);
    w.close('}');
  }
  w.close(']');
  if (!d.events.empty()) {
    w.key("event");
    w.open('[');
    for (const RoadEvent& e : d.events) {
      w.item();
      w.open('{');
      internal::writeEvent(w, e);
      w.close('}');
    }
    w.close(']');
  }
  w.close('}');
  return std::move(w.out());
}

}  // namespace niwelak
