// Format control over the texts the program uses: records, carriage of
// counted text and literals, groups, repeated fields, reversion, and every
// error of a format text or an item.
#include "program/textio/format_control.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace niwelak {
namespace {

struct CapturingSink : RecordSink {
  // Far more than any statement here writes: format control that loops
  // without taking an item fails the test instead of filling the memory.
  static constexpr std::size_t MOST_RECORDS = 10000;
  std::vector<std::string> records;
  int failWith = 0;
  int emit(std::string_view record) override {
    if (failWith != 0) return failWith;
    if (records.size() >= MOST_RECORDS) return 3033;
    records.emplace_back(record);
    return 0;
  }
};

using Item = std::variant<Integer, Real>;

struct Outcome {
  std::vector<std::string> records;
  int error = 0;
};

Outcome runStatement(std::string_view format, const std::vector<Item>& items, int maxLength = 1024) {
  CapturingSink sink;
  FormatControl control(format, maxLength, sink);
  Outcome outcome;
  for (const Item& item : items) {
    outcome.error = std::holds_alternative<Integer>(item) ? control.putInteger(std::get<Integer>(item))
                                                          : control.putReal(std::get<Real>(item));
    if (outcome.error != 0) {
      outcome.records = sink.records;
      return outcome;
    }
  }
  outcome.error = control.end();
  outcome.records = sink.records;
  return outcome;
}

std::string stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

TEST(FormatControl, IntegerFieldAfterLiteral) {
  const Outcome o = runStatement(R"fmt((' IST    =',I5))fmt", {Integer{0}});
  ASSERT_EQ(o.error, 0);
  EXPECT_EQ(o.records, (std::vector<std::string>{" IST    =    0"}));
}

TEST(FormatControl, SlashesGiveEmptyFirstAndLastRecords) {
  const Outcome o = runStatement(R"fmt((/' Czy poprawnie wprowadziles ?'/' (1-Tak , 0-Nie)  - Wybierz !'/))fmt", {});
  ASSERT_EQ(o.error, 0);
  EXPECT_EQ(o.records, (std::vector<std::string>{"", " Czy poprawnie wprowadziles ?",
                                                 " (1-Tak , 0-Nie)  - Wybierz !", ""}));
}

TEST(FormatControl, CountedTextKeepsParenthesesAndSlashesFollow) {
  const Outcome o = runStatement("(40H ZLE DOBRANA ( ZA MALA ) LICZBA DANYCH N///)", {});
  ASSERT_EQ(o.error, 0);
  ASSERT_EQ(o.records.size(), 4u);
  EXPECT_EQ(o.records[0], " ZLE DOBRANA ( ZA MALA ) LICZBA DANYCH N");
  EXPECT_EQ(o.records[0].size(), 40u);
  EXPECT_EQ(o.records[1], "");
  EXPECT_EQ(o.records[2], "");
  EXPECT_EQ(o.records[3], "");
}

TEST(FormatControl, RepeatedAndNestedGroups) {
  EXPECT_EQ(runStatement("(70(1H*))", {}).records, (std::vector<std::string>{stars(70)}));
  const Outcome banner = runStatement("(2(1X,70(1H*)/))", {});
  EXPECT_EQ(banner.records, (std::vector<std::string>{" " + stars(70), " " + stars(70), ""}));
}

TEST(FormatControl, RestartBannerSecondRowStartsWithItsAsterisk) {
  const Outcome o =
      runStatement(R"fmt((//1X,2(70(1H*)/),'    ROZPOCZYNAMY OBLICZENIA OD NOWA !!!'/1X,2(70(1H*)/)))fmt", {});
  ASSERT_EQ(o.error, 0);
  EXPECT_EQ(o.records, (std::vector<std::string>{"", "", " " + stars(70), stars(70),
                                                 "    ROZPOCZYNAMY OBLICZENIA OD NOWA !!!", " " + stars(70),
                                                 stars(70), ""}));
}

TEST(FormatControl, ReversionRestartsAtTheLastTopLevelGroup) {
  std::vector<Item> values;
  for (int i = 1; i <= 7; ++i) values.emplace_back(Real(0.5f * static_cast<float>(i)));
  const Outcome o = runStatement(R"fmt((//' Czestosc kolowa drogi  [rad/m] :'//(5F15.7)))fmt", values);
  ASSERT_EQ(o.error, 0);
  ASSERT_EQ(o.records.size(), 6u);
  EXPECT_EQ(o.records[0], "");
  EXPECT_EQ(o.records[1], "");
  EXPECT_EQ(o.records[2], " Czestosc kolowa drogi  [rad/m] :");
  EXPECT_EQ(o.records[3], "");
  EXPECT_EQ(o.records[4], "      0.5000000      1.0000000      1.5000000      2.0000000      2.5000000");
  EXPECT_EQ(o.records[5], "      3.0000000      3.5000000");
}

TEST(FormatControl, ReversionIntoARepeatedGroupRestoresItsRepeatCount) {
  // The group takes two items a record every time it is entered again, not
  // the one repetition it had left when the text ran out.
  std::vector<Item> values;
  for (Integer i = 1; i <= 5; ++i) values.emplace_back(i);
  const Outcome o = runStatement("(' A'/2(I3))", values);
  ASSERT_EQ(o.error, 0);
  EXPECT_EQ(o.records, (std::vector<std::string>{" A", "  1  2", "  3  4", "  5"}));
}

TEST(FormatControl, ReversionWithoutGroupRestartsAtFirstItem) {
  std::vector<Item> values(8, Item{Real{1.0f}});
  const Outcome o = runStatement("(1X,4E19.12)", values);
  ASSERT_EQ(o.error, 0);
  std::string line = " ";
  for (int i = 0; i < 4; ++i) line += " 0.100000000000E+01";
  EXPECT_EQ(o.records, (std::vector<std::string>{line, line}));
}

// Reversion goes back into the last top-level group only when one of its
// fields took an item; a group of literals and skips alone sends it back
// to the first item of the text.
TEST(FormatControl, ReversionSkipsALastGroupThatHoldsNoData) {
  struct Case {
    const char* format;
    int items;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {"(I3,2(1X,'*'))", 3, {"  1 * *", "  2 * *", "  3 * *"}},
      // The group that held data comes first, the last one holds none.
      {"(2(I3),2(1X,'*'))", 3, {"  1  2 * *", "  3"}},
      // The last group holds data: reversion stays inside it.
      {"(I2,(1X,'*'),(I3))", 3, {" 1 *  2", "  3"}},
      // A group without data nested in the last one does not change that.
      {"(' A',(I3,(1X,'*')))", 3, {" A  1 *", "  2 *", "  3 *"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::vector<Item> values;
    for (Integer i = 1; i <= c.items; ++i) values.emplace_back(i);
    const Outcome o = runStatement(c.format, values);
    ASSERT_EQ(o.error, 0);
    EXPECT_EQ(o.records, c.records);
  }
}

TEST(FormatControl, TextAfterTheLastFieldIsWrittenAtTheEnd) {
  const Outcome o = runStatement(
      R"fmt((' Polowa dlugosci sladu pneumatyka w warunkach ',' statycznych'/'   SLA =',F15.7,' [m]'))fmt",
      {Real{0.1f}});
  ASSERT_EQ(o.error, 0);
  EXPECT_EQ(o.records, (std::vector<std::string>{" Polowa dlugosci sladu pneumatyka w warunkach  statycznych",
                                                 "   SLA =      0.1000000 [m]"}));
}

TEST(FormatControl, EndStopsAtAFieldThatHasNoItem) {
  // Fewer items than fields: the statement ends at the next field, so the
  // literal behind it is not written.
  const Outcome o = runStatement("(' A=',I3,' B=',I3,' end')", {Integer{1}});
  ASSERT_EQ(o.error, 0);
  EXPECT_EQ(o.records, (std::vector<std::string>{" A=  1 B="}));
  // A repeated field with repetitions left ends the statement as well.
  const Outcome r = runStatement("(3I3,' x')", {Integer{1}});
  EXPECT_EQ(r.records, (std::vector<std::string>{"  1"}));
}

TEST(FormatControl, EmptyTextGivesOneEmptyRecord) {
  EXPECT_EQ(runStatement("()", {}).records, (std::vector<std::string>{""}));
}

TEST(FormatControl, SkipsExtendTheRecordAndBlanksAreInsignificant) {
  EXPECT_EQ(runStatement("('A',3X)", {}).records, (std::vector<std::string>{"A   "}));
  EXPECT_EQ(runStatement(" ( 1 x , i 5 )", {Integer{42}}).records, (std::vector<std::string>{"    42"}));
  EXPECT_EQ(runStatement("('It''s')", {}).records, (std::vector<std::string>{"It's"}));
  EXPECT_EQ(runStatement(R"fmt((' "X1 = "'))fmt", {}).records, (std::vector<std::string>{R"( "X1 = ")"}));
}

TEST(FormatControl, NegativeExponentFieldsTouch) {
  std::vector<Item> values(6, Item{Real{-1.5f}});
  const Outcome o = runStatement("(1X,6E12.5)", values);
  EXPECT_EQ(o.records[0], " -0.15000E+01-0.15000E+01-0.15000E+01-0.15000E+01-0.15000E+01-0.15000E+01");
}

TEST(FormatControl, RecordLengthLimit) {
  EXPECT_EQ(runStatement("('12345')", {}, 5).error, 0);
  EXPECT_EQ(runStatement("('123456')", {}, 5).error, 2501);
  EXPECT_EQ(runStatement("(6H123456)", {}, 5).error, 2501);
  EXPECT_EQ(runStatement("(I5)", {Integer{1}}, 5).error, 0);
  EXPECT_EQ(runStatement("(1X,I5)", {Integer{1}}, 5).error, 2504);
  // A skip stops at the end of the record; a character after it does not fit.
  EXPECT_EQ(runStatement("(9X)", {}, 5).records, (std::vector<std::string>{"     "}));
  EXPECT_EQ(runStatement("(9X,'a')", {}, 5).error, 2501);
}

struct ErrorCase {
  const char* format;
  std::vector<Item> items;
  int error;
};

TEST(FormatControl, ErrorsOfTextsAndItems) {
  const ErrorCase cases[] = {
      {"(F5.6)", {Real{1.0f}}, 2505},
      {"(I0)", {Integer{1}}, 2508},
      {"(E0.0)", {Real{1.0f}}, 2508},
      {"(F5)", {Real{1.0f}}, 2512},
      {"(F5.)", {Real{1.0f}}, 2512},
      {"(X)", {}, 2515},
      {"(H)", {}, 2515},
      {"(Q)", {}, 2515},
      {"(5'a')", {}, 2515},
      {"'abc'", {}, 2516},
      {"I5)", {Integer{1}}, 2516},
      {"(I5)", {Real{1.0f}}, 2525},
      {"(F5.1)", {Integer{1}}, 2527},
      {"(E9.2)", {Integer{1}}, 2527},
      {"('abc'", {}, 2529},
      {"(I5", {Integer{1}, Integer{2}}, 2529},
      {"(5Habc)", {}, 2529},
      {"('a' 'b')", {}, 2536},
      {"(1X'a')", {}, 2536},
      {"(I5 'x')", {Integer{1}}, 2536},
      {"('abc')", {Integer{1}}, 2548},
      {"(/)", {Real{1.0f}}, 2548},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(runStatement(c.format, c.items).error, c.error) << c.format;
  }
}

TEST(FormatControl, RecordsBeforeAnErrorAreEmittedButNotTheFailingOne) {
  const Outcome o = runStatement("('first'/'second' 'x')", {});
  EXPECT_EQ(o.error, 2536);
  EXPECT_EQ(o.records, (std::vector<std::string>{"first"}));
}

TEST(FormatControl, OutputFailureIsReturned) {
  CapturingSink sink;
  sink.failWith = 3033;
  FormatControl control("('x')", 1024, sink);
  EXPECT_EQ(control.end(), 3033);
}

TEST(FormatControl, ListingOfNineValuesFiveToALine) {
  std::vector<Item> values(9, Item{Real{0.0f}});
  const Outcome o = runStatement(R"fmt((//' G :'//(5E15.7)))fmt", values);
  ASSERT_EQ(o.records.size(), 6u);
  EXPECT_EQ(o.records[4].size(), 75u);
  EXPECT_EQ(o.records[5], "  0.0000000E+00  0.0000000E+00  0.0000000E+00  0.0000000E+00");
}

}  // namespace
}  // namespace niwelak
