// The provenance record in each of its forms: command-line words quoted
// for a shell, facts as CSV comment lines, OpenCRG comment records and a
// sidecar's JSON object, and the strict reading of that object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/formats/provenance.h"
#include "library/formats/provenance_json.h"
#include "library/formats/provenance_text.h"
#include "library/formats/shell_quoting.h"
#include "library/formats/shown_text.h"
#include "library/formats/wyn_sidecar.h"

namespace niwelak::generate {
namespace {

// ------------------------------------------------------------ quoting

TEST(ShellQuoting, EachWordInTheFormThatFitsIt) {
  // Three forms appear: bare words, single quotes, and $'...' for control characters and bytes
  // that are not UTF-8. A single quote cannot stand inside single quotes, so it's closes them,
  // adds \' and opens them again. The literals are split after some \x escapes because such an
  // escape takes in every hexadecimal digit that follows, and the d of "\xb3" "d" is one.
  const struct {
    std::string word, quoted;
  } cases[] = {
      {"generate", "generate"},
      {"--band=0.1,100", "--band=0.1,100"},
      {"/tmp/road_1.csv", "/tmp/road_1.csv"},
      {"", "''"},
      {"my road.csv", "'my road.csv'"},
      {"it's", "'it'\\''s'"},
      {"$(rm -rf ~)", "'$(rm -rf ~)'"},
      {"a;b|c&d`e`", "'a;b|c&d`e`'"},
      {"~", "'~'"},
      {"#comment", "'#comment'"},
      {"droga \xc5\x82\xc3\xb3" "d\xc5\xba", "'droga \xc5\x82\xc3\xb3" "d\xc5\xba'"},  // UTF-8 stays as it is
      {"line\nbreak", "$'line\\nbreak'"},
      {"tab\there", "$'tab\\there'"},
      {"bell\a 'q' \\", "$'bell\\x07 \\'q\\' \\\\'"},
      {"bad\xff" "byte", "$'bad\\xFFbyte'"},
      {"\xc3", "$'\\xC3'"},                  // a sequence cut short
      {"\xc0\xaf", "$'\\xC0\\xAF'"},         // an overlong slash
      {"\xed\xa0\x80", "$'\\xED\\xA0\\x80'"},  // a surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoteWord(c.word), c.quoted) << c.word;
    // Whatever the word holds, its quoted form has to fit a one-line record of valid UTF-8.
    const std::string q = quoteWord(c.word);
    EXPECT_TRUE(isValidUtf8(q)) << q;
    EXPECT_EQ(q.find('\n'), std::string::npos) << q;
  }
  // Each word is quoted by itself and the results are joined with single blanks, so only the word
  // with a blank gets quotes.
  EXPECT_EQ(quoteWords({"niwelak-tool", "export", "a b.wyn"}), "niwelak-tool export 'a b.wyn'");
}

// A file's bytes in a message: printable UTF-8 as it stands, each byte of a
// control character or of what is not UTF-8 as \xHH.
TEST(ShownText, KeepsPrintableTextAndEscapesTheRest) {
  // The last case gives its length, 4, because a plain literal would end at the NUL and the byte
  // under test would be lost.
  const struct {
    std::string text, shown;
  } cases[] = {
      {"long section 1", "long section 1"},
      {"wysoko\xc5\x9b\xc4\x87_m", "wysoko\xc5\x9b\xc4\x87_m"},
      {"a\x1b[2Jb", "a\\x1B[2Jb"},
      {"\x07\x7f\n", "\\x07\\x7F\\x0A"},
      {"\xc2\x9b" "31m", "\\xC2\\x9B31m"},          // the C1 control CSI, in UTF-8
      {"\xc2\xa0", "\xc2\xa0"},                      // the no-break space after it is printable
      {"bad\xff", "bad\\xFF"},
      {"\xc5", "\\xC5"},                              // a sequence cut short
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},          // a surrogate
      {std::string("nul\0", 4), "nul\\x00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownText(c.text), c.shown) << c.text;
    // A backslash already in the text is left alone, so text may be shown twice without its
    // escapes growing. The price is that a literal \x1B in the text looks the same as an escaped
    // byte.
    EXPECT_EQ(shownText(shownText(c.text)), shownText(c.text)) << "shown twice: " << c.text;
  }
}

// --------------------------------------------------------- the facts

Provenance sample() {
  // The facts cover text, numbers, a count, lists and a flag, with the awkward values among them:
  // a seed of 2^64 - 1, which a double cannot hold exactly, a label with UTF-8, quotes and a
  // backslash, and an empty list.
  Provenance facts;
  addText(facts, "tool_version", "1.0");
  addText(facts, "command", "niwelak-tool generate --class 6 -o 'my road.csv'");
  addText(facts, "seed", "18446744073709551615");
  addText(facts, "road_class_label", "Droga nieutwardzona bardzo z\xc5\x82y \"quoted\" back\\slash");
  addNumber(facts, "step_m", 0.1);
  addNumber(facts, "gwm0_m3_per_rad", 1.6084954386379737e-05);
  // The product carries a rounding error that full precision would show, so a computed value is
  // written to fewer digits than one given directly, such as step_m.
  addNumber(facts, "length_m", 1023 * 0.1, COMPUTED_DIGITS);
  addCount(facts, "points", 1024);
  const std::vector<double> positions = {-0.75, -0.25, 0.25, 0.75};
  addNumbers(facts, "track_positions_m", positions);
  addNumbers(facts, "none_m", {});
  addFlag(facts, "periodic", false);
  return facts;
}

TEST(Provenance, ValuesAreOneLineAndReadBackAsWritten) {
  const Provenance facts = sample();
  EXPECT_EQ(textFact(facts, "length_m"), "102.3");  // not 102.30000000000001
  EXPECT_EQ(numberFact(facts, "step_m"), 0.1);
  // The seed was added as text and still reads as a count: the value's characters decide, not the
  // kind it was added with.
  EXPECT_EQ(countFact(facts, "seed"), 18446744073709551615ull);
  EXPECT_EQ(numbersFact(facts, "track_positions_m"), (std::vector<double>{-0.75, -0.25, 0.25, 0.75}));
  EXPECT_EQ(flagFact(facts, "periodic"), false);
  // A value that is not wholly of the type asked for gives nothing: the command is no number, and
  // 0.1 is no count.
  EXPECT_FALSE(numberFact(facts, "command"));
  EXPECT_FALSE(countFact(facts, "step_m"));

  // Text that would break a line, or the UTF-8 of a sidecar, is escaped.
  Provenance odd;
  addText(odd, "input", "a\nb\r\x7f\xff");
  EXPECT_EQ(odd.front().value, "a\\x0Ab\\x0D\\x7F\\xFF");
}

TEST(Provenance, NestedFactsKeepTheirKeysUnderThePrefix) {
  Provenance outer;
  addText(outer, "subcommand", "export");
  appendNested(outer, "input", sample());
  // Nested facts follow the outer ones in their own order, so index 1 is the first of them.
  EXPECT_EQ(outer[1].key, "input.tool_version");
  EXPECT_EQ(nestedFacts(outer, "input"), sample());
  // The prefix must match a whole part of the key up to its dot; "inp" only begins like "input".
  EXPECT_TRUE(nestedFacts(outer, "inp").empty());
  // Prefixes may be stacked, as when a file made from another file's output records both inputs.
  for (const char* key : {"seed", "input.seed", "input.input.step_m", "gd_n0_m3"}) EXPECT_TRUE(isFactKey(key)) << key;
  // Refused are capitals, hyphens, blanks and empty parts, whether at the start, at the end or
  // between two dots.
  for (const char* key : {"", "Seed", "lead-in", "not periodic", ".seed", "input.", "a..b"}) {
    EXPECT_FALSE(isFactKey(key)) << key;
  }
}

TEST(ProvenanceText, CsvLinesReadBackToTheSameFacts) {
  const std::string lines = provenanceCsvLines(sample());
  Provenance read;
  std::size_t start = 0;
  // The loop relies on a line feed after every line, the last included. Without one, find returns
  // npos, end + 1 wraps to 0 and the reading starts over.
  while (start < lines.size()) {
    const std::size_t end = lines.find('\n', start);
    const auto fact = readProvenanceLine(std::string_view(lines).substr(start, end - start));
    ASSERT_TRUE(fact) << lines.substr(start, end - start);
    read.push_back(*fact);
    start = end + 1;
  }
  EXPECT_EQ(read, sample());
  // Comments of other kinds are not facts.
  for (const char* line : {"# a remark", "# lead-in: x_m from -5 to 0", "# not periodic: cut out", "#", "x_m,z_m"}) {
    // Two of these remarks have a colon like a fact, but "lead-in" and "not periodic" are not keys
    // by the rule of isFactKey.
    EXPECT_FALSE(readProvenanceLine(line)) << line;
  }
  // The facts go between the header and the first row, so the column names stay on the first line.
  EXPECT_EQ(withProvenanceAfterHeader("x_m,z_m\n0,1\n", {{"seed", "7", Fact::Kind::Text}}),
            "x_m,z_m\n# seed: 7\n0,1\n");
}

// Records of at most 72 bytes, none beginning with "$" (which would end
// the comment block), no UTF-8 sequence cut, and the pieces give the value
// back.
TEST(ProvenanceText, CrgRecordsFitAndNeverEndTheCommentBlock) {
  Provenance facts;
  const std::string command =
      "niwelak-tool generate --class 6 --length 1000 --tracks 4 --track-spacing 0.5 --seed 42 --format crg -o "
      "'/home/u\xc5\xbc" "ytkownik/drogi/\xc5\x82\xc3\xb3" "d\xc5\xba/road.crg' $'a\\nb'";
  addText(facts, "command", command);
  // "input: " takes 7 of the 72 bytes, so at most 65 bytes of the value fit the first record and
  // the $ at offset 69 falls in a continuation.
  addText(facts, "input", std::string(69, 'x') + "$ROAD_CRG and more");
  addText(facts, "empty", "");
  const std::vector<std::string> records = provenanceCrgRecords(facts, 72);
  std::string joined;
  std::vector<std::string> values;
  for (const std::string& r : records) {
    EXPECT_LE(r.size(), 72u) << r;
    EXPECT_TRUE(isValidUtf8(r)) << r;
    const std::size_t first = r.find_first_not_of(' ');
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(r[first], '$') << r;
    // A continuation begins with four bytes, "  + ", which also keep a $ in the value from being
    // the record's first printable character. What follows them joins the value before it, so the
    // first record must never be a continuation.
    if (r.rfind("  + ", 0) == 0) {
      values.back() += r.substr(4);
    } else {
      const std::size_t colon = r.find(':');
      // An empty value leaves no blank after its colon. For "empty:" the colon is at 5 and the
      // size is 6, so substr(7) would throw without this test.
      values.push_back(r.size() > colon + 2 ? r.substr(colon + 2) : "");
    }
  }
  ASSERT_EQ(values.size(), 3u);
  // Equality shows that no byte, blanks included, is lost or added where the value was broken.
  EXPECT_EQ(values[0], command);
  EXPECT_EQ(values[1], facts[1].value);
  EXPECT_EQ(values[2], "");
  EXPECT_EQ(records.back(), "empty:");
  // A reader of the block finds the same facts, with records of other
  // kinds around them passed over.
  std::vector<std::string> block = {"road surface of a test", "  + not a continuation"};
  block.insert(block.end(), records.begin(), records.end());
  block.push_back("Long section 2 is all missing values: no");
  EXPECT_EQ(readProvenanceCrgRecords(block), facts);
}

// ------------------------------------------------------------- JSON

TEST(ProvenanceJson, RoundTripsEveryKindOfFact) {
  const std::string json = provenanceJson(sample());
  std::string why;
  const auto read = readProvenanceJson(json, why);
  ASSERT_TRUE(read) << why << "\n" << json;
  EXPECT_EQ(*read, sample());
  // The one-line form, for an npy header, says the same on one line.
  const std::string line = provenanceJsonLine(sample());
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  const auto fromLine = readProvenanceJson(line, why);
  ASSERT_TRUE(fromLine) << why << "\n" << line;
  EXPECT_EQ(*fromLine, sample());
  // The kinds are compared one by one so that a failure names the key.
  for (std::size_t i = 0; i < read->size(); ++i) EXPECT_EQ((*read)[i].kind, sample()[i].kind) << (*read)[i].key;
  // Typed where JSON has the type; the seed is text, beyond a double.
  EXPECT_NE(json.find("\"step_m\": 0.1,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"seed\": \"18446744073709551615\","), std::string::npos) << json;
  EXPECT_NE(json.find("\"track_positions_m\": [-0.75, -0.25, 0.25, 0.75],"), std::string::npos) << json;
  // An empty list stays a list and does not turn into an empty string.
  EXPECT_NE(json.find("\"none_m\": [],"), std::string::npos) << json;
  // The line feed straight after false shows that the last fact has no comma, which JSON would not
  // allow.
  EXPECT_NE(json.find("\"periodic\": false\n"), std::string::npos) << json;
  EXPECT_NE(json.find("\\\"quoted\\\" back\\\\slash"), std::string::npos) << json;
}

TEST(ProvenanceJson, ReadsTheEscapesOfJson) {
  std::string why;
  // Blanks before the object and a line end after it are accepted.
  const auto read = readProvenanceJson(
      " {\"a\": \"\\u0142\\u00f3d\\u017a \\ud83d\\ude97 \\/ \\\"\", \"b\": -1.5e-3, \"c\": [], \"d\": true}\r\n", why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ((*read)[0].value, "\xc5\x82\xc3\xb3" "d\xc5\xba \xf0\x9f\x9a\x97 / \"");
  // A number keeps the characters it was written with; it is not turned into -0.0015.
  EXPECT_EQ((*read)[1].value, "-1.5e-3");
  EXPECT_EQ((*read)[2].value, "");
  // A flag is held as a word, so JSON's true becomes "yes".
  EXPECT_EQ((*read)[3].value, "yes");
}

// The name becomes part of the test's name and may hold only letters, digits and underscores. The
// reason is a part of the message, not the whole of it.
struct DamagedJson {
  const char* name;
  const char* text;
  const char* reason;
};

class ProvenanceJsonRefuses : public ::testing::TestWithParam<DamagedJson> {};

TEST_P(ProvenanceJsonRefuses, WithTheLineAndTheReason) {
  std::string why;
  EXPECT_FALSE(readProvenanceJson(GetParam().text, why));
  EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

// Some of these are valid JSON and still refused, because a fact has no form for them: null, an
// object inside the object, a list of text, an escaped control character. In LeadingZero the
// number ends after the 0, so the complaint is about the 1 standing where a comma or brace
// belongs.
const DamagedJson damagedJson[] = {
    {"Empty", "", "line 1: expected the object"},
    {"Truncated", "{\n  \"seed\": \"4\",\n  \"step_m\": 0.", "line 3: expected a string, a number"},
    {"UnendedString", "{\"seed\": \"4", "the string does not end"},
    {"TrailingComma", "{\"seed\": \"4\",}", "expected a string in double quotes"},
    {"SecondValue", "{\"seed\": \"4\"} {}", "expected nothing after the object"},
    {"Null", "{\"seed\": null}", "expected a string, a number"},
    {"Nested", "{\"input\": {\"seed\": \"4\"}}", "expected a string, a number"},
    {"ListOfText", "{\"p\": [\"a\"]}", "expected a string, a number"},
    {"Duplicate", "{\"seed\": \"4\",\n\"seed\": \"5\"}", "line 2: the key \"seed\" stands twice"},
    {"BadKey", "{\"Seed Value\": 1}", "is not a key of a fact"},
    {"LeadingZero", "{\"n\": 01}", "expected , or }"},
    {"BareDot", "{\"n\": 1.}", "expected a string, a number"},
    {"NotAnEscape", "{\"a\": \"\\x41\"}", "is not an escape of JSON"},
    {"ControlEscape", "{\"a\": \"a\\nb\"}", "control character"},
    {"ControlUnicode", "{\"a\": \"\\u0007\"}", "control character"},
    {"RawControl", "{\"a\": \"a\tb\"}", "control character stands unescaped"},
    {"LoneLowSurrogate", "{\"a\": \"\\udc00\"}", "a low surrogate stands alone"},
    {"HalfAPair", "{\"a\": \"\\ud83d x\"}", "not followed by a low one"},
    {"ShortUnicode", "{\"a\": \"\\u12\"}", "four hexadecimal digits"},
    {"NotUtf8", "{\"a\": \"\xff\"}", "not UTF-8"},
    {"Array", "[1, 2]", "expected the object"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProvenanceJsonRefuses, ::testing::ValuesIn(damagedJson),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ fingerprints

// FNV-1a's published test values, fed in pieces as the file is read.
TEST(ContentFingerprint, IsFnv1aOfTheBytes) {
  // No input leaves the hash at its 64-bit starting value. "foo" and "bar" added in turn must give
  // the hash of "foobar", so the state has to carry over from one piece to the next.
  const struct {
    std::vector<std::string> pieces;
    const char* hex;
  } cases[] = {
      {{}, "cbf29ce484222325"},
      {{"a"}, "af63dc4c8601ec8c"},
      {{"foo", "bar"}, "85944171f73967e8"},
  };
  for (const auto& c : cases) {
    ContentFingerprint f;
    std::size_t bytes = 0;
    for (const std::string& p : c.pieces) {
      f.add(p);
      bytes += p.size();
    }
    EXPECT_EQ(f.hex(), c.hex);
    EXPECT_EQ(f.bytes(), bytes);
  }
}

}  // namespace
}  // namespace niwelak::generate
