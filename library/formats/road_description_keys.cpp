// The keys of a road description, read from the tree of either format:
// what each one holds, which table it belongs to, and the words of every
// refusal.  A key this reader does not know is refused rather than passed
// over, so that a misspelt key never leaves a road quietly other than its
// file says.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/formats/road_description_tree.h"
#include "library/formats/shown_text.h"
#include "niwelak/error.h"
#include "niwelak/road_class.h"

namespace niwelak::internal {
namespace {

using Node = DescriptionNode;
using Kind = DescriptionNode::Kind;

constexpr std::string_view TOP_KEYS[] = {"seed",    "stream", "realizations", "tracks",  "track_spacing", "step",
                                         "lead_in", "blend",  "transition",   "section", "event"};
constexpr std::string_view STREAMS[] = {"philox", "mt19937"};
constexpr std::string_view SECTION_KEYS[] = {
    "length",     "transition", "class",         "iso8608",        "level",      "we",          "gwm0",
    "we_above", "band",      "tyre",          "coherence",      "kurtosis",   "variance_hold", "target_iri",
    "target_iri_of", "target_rms", "class_level"};

struct EventType {
  RoadEvent::Kind kind;
  std::string_view name;
  // The keys of its size, beside type, at, centre and width, and of those
  // the ones it cannot go without (the others have a default of their
  // own: a shape, a ramp of 0, one cycle, the linear law).
  std::initializer_list<std::string_view> keys;
  std::initializer_list<std::string_view> required;
};
const EventType EVENT_TYPES[] = {
    {RoadEvent::Kind::Pothole, "pothole", {"length", "depth", "shape", "ramp"}, {"length", "depth"}},
    {RoadEvent::Kind::Hump, "hump", {"length", "height", "shape", "ramp"}, {"length", "height"}},
    {RoadEvent::Kind::Joint, "joint", {"length", "depth"}, {"length", "depth"}},
    {RoadEvent::Kind::Step, "step", {"height", "ramp"}, {"height"}},
    {RoadEvent::Kind::Cleat, "cleat", {"length", "height", "ramp"}, {"length", "height"}},
    {RoadEvent::Kind::Sine, "sine", {"amplitude", "wavelength", "cycles"}, {"amplitude", "wavelength"}},
    {RoadEvent::Kind::Sweep, "sweep", {"length", "amplitude", "wavelength", "wavelength_end", "law"},
     {"length", "amplitude", "wavelength", "wavelength_end"}},
};
constexpr std::string_view EVENT_COMMON_KEYS[] = {"type", "at", "centre", "width"};

struct ShapeName {
  RoadEvent::Shape shape;
  RoadEvent::Kind kind;
  std::string_view name;
};
constexpr ShapeName SHAPES[] = {
    {RoadEvent::Shape::Vertical, RoadEvent::Kind::Pothole, "vertical"},
    {RoadEvent::Shape::Bevelled, RoadEvent::Kind::Pothole, "bevelled"},
    {RoadEvent::Shape::Rounded, RoadEvent::Kind::Pothole, "rounded"},
    {RoadEvent::Shape::Circular, RoadEvent::Kind::Hump, "circular"},
    {RoadEvent::Shape::FlatTop, RoadEvent::Kind::Hump, "flat-top"},
    {RoadEvent::Shape::Sinusoidal, RoadEvent::Kind::Hump, "sinusoidal"},
};

template <typename Names>
std::string joined(const Names& names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

std::string kindInWords(const Node& n) {
  switch (n.kind) {
    case Kind::Table: return "a table";
    case Kind::Array: return "an array";
    case Kind::Text: return "a text";
    case Kind::Integer: return "a whole number";
    case Kind::Real: return "a number";
    case Kind::Flag: return n.flag ? "true" : "false";
    case Kind::Other: return n.text;
  }
  return "a value";
}

// Where in the file, and in the description, a message is about.
class Reader {
 public:
  Reader(const std::string& name, bool lines) : name_(name), lines_(lines) {}

  [[noreturn]] void fail(const Node& at, const std::string& where, const std::string& why) const {
    std::string message = name_;
    if (lines_ && at.line > 0) message += ":" + std::to_string(at.line);
    message += ": ";
    if (!where.empty()) message += where + ": ";
    throw Error(Error::Kind::InvalidArgument, message + why);
  }

  // Every key of the table one of `allowed`, none given twice.
  template <typename Keys>
  void onlyKeys(const Node& table, const std::string& where, const Keys& allowed, std::string_view tableName) const {
    for (const Node& value : table.items) {
      const std::string& key = value.key;
      if (std::find(std::begin(allowed), std::end(allowed), key) == std::end(allowed)) {
        fail(value, where, "unknown key '" + generate::shownText(key) + "' (" + std::string(tableName) + "'s keys are " + joined(allowed) +
                               ")");
      }
    }
  }

  const Node* find(const Node& table, std::string_view key) const {
    for (const Node& v : table.items) {
      if (v.key == key) return &v;
    }
    return nullptr;
  }

  double number(const Node& n, const std::string& where, std::string_view key) const {
    double v = 0.0;
    if (n.kind == Kind::Integer) {
      v = static_cast<double>(n.magnitude);
      if (n.negative) v = -v;
    } else if (n.kind == Kind::Real) {
      v = n.real;
    } else {
      fail(n, where, "'" + std::string(key) + "' is a number, not " + kindInWords(n));
    }
    if (!std::isfinite(v)) fail(n, where, "'" + std::string(key) + "' is a finite number");
    return v;
  }

  // A number with a lower bound: above it, or from it on when `orEqual`.
  double bounded(const Node& n, const std::string& where, std::string_view key, double least, bool orEqual,
                 std::string_view unit) const {
    const double v = number(n, where, key);
    if (orEqual ? !(v >= least) : !(v > least)) {
      std::string bound = least == 0.0 ? (orEqual ? "0 or more" : "positive") : "at least " + figure(least);
      fail(n, where, "'" + std::string(key) + "' is " + bound + (unit.empty() ? "" : " [" + std::string(unit) + "]") +
                         ", not " + figure(v));
    }
    return v;
  }

  std::uint64_t count(const Node& n, const std::string& where, std::string_view key, std::uint64_t least,
                      std::uint64_t most) const {
    if (n.kind != Kind::Integer) fail(n, where, "'" + std::string(key) + "' is a whole number, not " + kindInWords(n));
    if (n.negative || n.magnitude < least || n.magnitude > most) {
      fail(n, where, "'" + std::string(key) + "' is a whole number from " + std::to_string(least) + " to " +
                         std::to_string(most));
    }
    return n.magnitude;
  }

  std::string text(const Node& n, const std::string& where, std::string_view key) const {
    if (n.kind != Kind::Text) fail(n, where, "'" + std::string(key) + "' is a text, not " + kindInWords(n));
    return n.text;
  }

  std::string choice(const Node& n, const std::string& where, std::string_view key,
                     std::span<const std::string_view> choices) const {
    const std::string v = text(n, where, key);
    if (std::find(choices.begin(), choices.end(), v) == choices.end()) {
      fail(n, where, "'" + std::string(key) + "' is one of " + joined(choices) + ", not '" + generate::shownText(v) + "'");
    }
    return v;
  }

  // A seed is any 64-bit unsigned integer; TOML's integers end at 2^63 - 1,
  // so the seeds above that are given as a text of decimal digits.
  std::uint64_t seed(const Node& n) const {
    if (n.kind == Kind::Integer && !n.negative) return n.magnitude;
    if (n.kind == Kind::Text) {
      std::uint64_t v = 0;
      const char* end = n.text.data() + n.text.size();
      const auto [ptr, ec] = std::from_chars(n.text.data(), end, v);
      if (!n.text.empty() && ec == std::errc() && ptr == end && n.text[0] != '+') return v;
    }
    fail(n, "", "'seed' is a whole number from 0 to 18446744073709551615 (above 2^63 - 1 as a text of digits, "
                "\"18446744073709551615\"), not " +
                    (n.kind == Kind::Text ? "'" + generate::shownText(n.text) + "'" : kindInWords(n)));
  }

  static std::string figure(double v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
  }

  void readTop(const Node& root, RoadDescription& d) const {
    if (root.kind != Kind::Table) fail(root, "", "a road description is a table of keys, not " + kindInWords(root));
    onlyKeys(root, "", TOP_KEYS, "a road description");
    GenerateOptions& o = d.road;
    d.seedGiven = false;
    for (const Node& n : root.items) {
      const std::string& key = n.key;
      if (key == "seed") {
        o.seed = seed(n);
        d.seedGiven = true;
      } else if (key == "stream") {
        o.stream = *randomStreamNamed(choice(n, "", key, STREAMS));
      } else if (key == "realizations") {
        o.realizations = count(n, "", key, 1, std::numeric_limits<std::uint64_t>::max());
      } else if (key == "tracks") {
        o.tracks = static_cast<int>(count(n, "", key, 1, std::numeric_limits<int>::max()));
      } else if (key == "track_spacing") {
        o.trackSpacing = bounded(n, "", key, 0.0, false, "m");
      } else if (key == "step") {
        o.step = bounded(n, "", key, 0.0, false, "m");
      } else if (key == "lead_in") {
        o.leadIn = bounded(n, "", key, 0.0, true, "m");
      } else if (key == "blend") {
        o.blend = bounded(n, "", key, 0.0, true, "m");
      } else if (key == "transition") {
        d.transition = bounded(n, "", key, 0.0, true, "m");
      }
    }
    if (o.blend && !find(root, "lead_in")) fail(*find(root, "blend"), "", "'blend' needs 'lead_in'");

    const Node* sections = find(root, "section");
    if (sections == nullptr) {
      fail(root, "", "no section: a road description lays out at least one ([[section]] in TOML, \"section\": "
                     "[{...}] in JSON)");
    }
    for (const Node* table : tablesOf(*sections, "section")) {
      d.sections.push_back(readSection(*table, "section " + std::to_string(d.sections.size() + 1)));
    }
    if (const Node* events = find(root, "event")) {
      for (const Node* table : tablesOf(*events, "event")) {
        d.events.push_back(readEvent(*table, "event " + std::to_string(d.events.size() + 1)));
      }
    }
  }

  // An array of tables, at least one.
  std::vector<const Node*> tablesOf(const Node& n, std::string_view key) const {
    const std::string array = "'" + std::string(key) + "' is an array of tables";
    if (n.kind != Kind::Array) fail(n, "", array + ", not " + kindInWords(n));
    if (n.items.empty()) fail(n, "", array + ", at least one");
    std::vector<const Node*> out;
    for (const Node& item : n.items) {
      if (item.kind != Kind::Table) fail(item, "", array + ", not of " + kindInWords(item));
      out.push_back(&item);
    }
    return out;
  }

  RoadSection readSection(const Node& table, const std::string& where) const {
    onlyKeys(table, where, SECTION_KEYS, "a section");
    RoadSection s;
    GenerateOptions& o = s.spectrum;
    RoadClassChoice naming;
    std::optional<double> weAbove;
    std::string iriOf, classLevel;
    bool hasLength = false;
    for (const Node& n : table.items) {
      const std::string& key = n.key;
      if (key == "length") {
        s.length = bounded(n, where, key, 0.0, false, "m");
        hasLength = true;
      } else if (key == "transition") {
        s.transition = bounded(n, where, key, 0.0, true, "m");
      } else if (key == "class") {
        naming.code = static_cast<int>(count(n, where, key, 0, 1000));
      } else if (key == "iso8608") {
        naming.letter = text(n, where, key);
      } else if (key == "level") {
        naming.level = number(n, where, key);
      } else if (key == "we") {
        naming.we = number(n, where, key);
      } else if (key == "gwm0") {
        naming.gwm0 = number(n, where, key);
      } else if (key == "we_above") {
        weAbove = number(n, where, key);
      } else if (key == "band") {
        readBand(n, where, o);
      } else if (key == "tyre") {
        o.tyreHalfLength = bounded(n, where, key, 0.0, true, "m");
      } else if (key == "coherence") {
        o.coherence = bounded(n, where, key, 0.0, true, "");
      } else if (key == "kurtosis") {
        o.kurtosis = number(n, where, key);
      } else if (key == "variance_hold") {
        o.kurtosisHold = bounded(n, where, key, 0.0, true, "m");
      } else if (key == "target_iri") {
        o.targetIri = bounded(n, where, key, 0.0, false, "m/km");
      } else if (key == "target_iri_of") {
        constexpr std::string_view choices[] = {"mean", "each"};
        iriOf = choice(n, where, key, choices);
      } else if (key == "target_rms") {
        o.targetRms = bounded(n, where, key, 0.0, false, "m");
      } else if (key == "class_level") {
        constexpr std::string_view choices[] = {"mean", "random"};
        classLevel = choice(n, where, key, choices);
      }
    }
    if (!hasLength) fail(table, where, "no 'length': every section gives its length [m]");
    RoadClassNames names;
    names.code = "'class'";
    names.letter = "'iso8608'";
    names.we = "'we'";
    names.gwm0 = "'gwm0'";
    names.level = "'level'";
    names.weAlias.clear();
    // A level of 0 is a flat section, its events alone: the class of GWM0 0,
    // of the slope given or 2.
    if (naming.level && *naming.level == 0.0 && !naming.gwm0 && !naming.code && !naming.letter) {
      naming.level.reset();
      naming.gwm0 = 0.0;
      if (!naming.we) naming.we = 2.0;
    }
    try {
      o.roadClass = chooseRoadClass(naming, names);
    } catch (const Error& e) {
      fail(table, where, generate::shownText(e.what()));  // it quotes the letter as given
    }
    // A level and waviness far out of any road's can make a GWM0 beyond a
    // double's range, which no file could record.
    if (!std::isfinite(o.roadClass.gwm0)) fail(table, where, "'level' and 'we' give a GWM0 beyond any number's range");
    o.roadClass.weAbove = weAbove;
    if (o.targetIri && o.targetRms) fail(table, where, "give either 'target_iri' or 'target_rms', not both");
    if (!iriOf.empty() && !o.targetIri) fail(*find(table, "target_iri_of"), where, "'target_iri_of' needs 'target_iri'");
    o.targetIriEachTrack = iriOf == "each";
    if (!classLevel.empty() && !naming.letter) {
      fail(*find(table, "class_level"), where, "'class_level' needs an ISO 8608 class ('iso8608')");
    }
    o.drawLevel = classLevel == "random";
    return s;
  }

  void readBand(const Node& n, const std::string& where, GenerateOptions& o) const {
    const std::string wanted = "'band' is two wavelengths [WL, WU] in metres, 0 < WL < WU";
    if (n.kind != Kind::Array || n.items.size() != 2) fail(n, where, wanted + ", not " + kindInWords(n) +
                                                                      (n.kind == Kind::Array ? " of " + std::to_string(n.items.size()) : ""));
    const double low = number(n.items[0], where, "band"), high = number(n.items[1], where, "band");
    if (!(low > 0.0 && low < high)) fail(n, where, wanted + ", not [" + figure(low) + ", " + figure(high) + "]");
    o.waveLow = low;
    o.waveHigh = high;
  }

  RoadEvent readEvent(const Node& table, std::string where) const {
    RoadEvent e;
    const Node* typeNode = find(table, "type");
    if (typeNode == nullptr) {
      std::string types;
      for (const EventType& t : EVENT_TYPES) types += (types.empty() ? "" : ", ") + std::string(t.name);
      fail(table, where, "no 'type': every event names its type (" + types + ")");
    }
    const std::string type = text(*typeNode, where, "type");
    const EventType* found = nullptr;
    for (const EventType& t : EVENT_TYPES) {
      if (t.name == type) found = &t;
    }
    if (found == nullptr) {
      std::string types;
      for (const EventType& t : EVENT_TYPES) types += (types.empty() ? "" : ", ") + std::string(t.name);
      fail(*typeNode, where, "'type' is one of " + types + ", not '" + generate::shownText(type) + "'");
    }
    e.kind = found->kind;
    where += " (" + type + ")";
    std::vector<std::string_view> allowed(std::begin(EVENT_COMMON_KEYS), std::end(EVENT_COMMON_KEYS));
    allowed.insert(allowed.end(), found->keys.begin(), found->keys.end());
    onlyKeys(table, where, allowed, "a " + type);
    if (!find(table, "at")) fail(table, where, "no 'at': every event gives where it begins along the road [m]");
    // A size left out would be 0, which no event can be made of, and which
    // the description's own JSON could not record as given.
    for (std::string_view key : found->required) {
      if (!find(table, key)) {
        fail(table, where, "no '" + std::string(key) + "': a " + type + " gives " + joined(found->required));
      }
    }
    for (const Node& n : table.items) {
      const std::string& key = n.key;
      if (key == "at") {
        e.at = number(n, where, key);
      } else if (key == "length") {
        e.length = bounded(n, where, key, 0.0, false, "m");
      } else if (key == "depth") {
        e.depth = number(n, where, key);
      } else if (key == "height") {
        e.height = number(n, where, key);
      } else if (key == "ramp") {
        e.ramp = bounded(n, where, key, 0.0, true, "m");
      } else if (key == "amplitude") {
        e.amplitude = number(n, where, key);
      } else if (key == "wavelength") {
        e.wavelength = bounded(n, where, key, 0.0, false, "m");
      } else if (key == "wavelength_end") {
        e.wavelengthEnd = bounded(n, where, key, 0.0, false, "m");
      } else if (key == "cycles") {
        e.cycles = bounded(n, where, key, 0.0, false, "");
      } else if (key == "law") {
        constexpr std::string_view laws[] = {"linear", "logarithmic"};
        e.law = choice(n, where, key, laws) == "linear" ? RoadEvent::SweepLaw::Linear : RoadEvent::SweepLaw::Logarithmic;
      } else if (key == "centre") {
        e.centre = number(n, where, key);
      } else if (key == "width") {
        e.width = bounded(n, where, key, 0.0, false, "m");
      } else if (key == "shape") {
        std::vector<std::string_view> names;
        for (const ShapeName& s : SHAPES) {
          if (s.kind == e.kind) names.push_back(s.name);
        }
        const std::string shape = choice(n, where, key, names);
        for (const ShapeName& s : SHAPES) {
          if (s.kind == e.kind && s.name == shape) e.shape = s.shape;
        }
      }
    }
    return e;
  }

 private:
  const std::string& name_;
  bool lines_;
};

}  // namespace

RoadDescription descriptionFromTree(const DescriptionNode& root, const std::string& name, bool lines) {
  RoadDescription d;
  Reader(name, lines).readTop(root, d);
  return d;
}

}  // namespace niwelak::internal
