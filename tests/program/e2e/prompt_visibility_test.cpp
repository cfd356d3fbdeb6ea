// A user answers what is on the screen: every prompt must have reached the
// console before the program waits for the answer to it.  The typical pass
// is answered one question at a time, each answer typed only once its prompt
// has arrived and the program sleeps in its read.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "program/e2e/live_program.h"
#include "program/e2e/run_program.h"

namespace niwelak::e2e {
namespace {

struct Question {
  const char* promptEnd;  // the last words the prompt shows
  std::size_t occurrence; // how often those words have appeared by then
  const char* answer;
};

TEST(PromptVisibility, EveryPromptArrivesBeforeItsRead) {
  const Question pass[] = {
      {"rzeczywistej drogi.", 1, "0"},
      {"(wygladzanie : model MSS pneumatyka).", 1, "1"},
      {"(1-Tak , 0-Nie)  - Wybierz !", 1, "1"},
      {"SLA [m] :", 1, "0.1"},
      {"(1-Tak , 0-Nie) - Wybierz !", 1, "1"},
      {"( 1 - Tak , 0 - Nie )", 1, "0"},
      {"(1-Tak , 0-Nie)   - Wybierz !", 1, "0"},
      {"Wybierz (1 lub 2)", 1, "1"},
      {"Wybierz Nr kodu typu drogi :   ", 1, "6"},
      {"Wybierz opcje  !", 1, "0"},
      {"- Wybierz opcje !", 1, "0"},
      {"(1-Tak , 0-Nie)   - Wybierz !", 2, "0"},
      {"Wybierz !!!", 1, "1"},
  };
  LiveProgram program;
  for (const Question& q : pass) {
    ASSERT_TRUE(program.readUntil(q.promptEnd, q.occurrence)) << q.promptEnd << "\n" << program.out();
    ASSERT_TRUE(program.awaitInputRead()) << q.promptEnd;
    ASSERT_TRUE(program.type(answers({q.answer})));
  }
  EXPECT_EQ(program.wait(), 0);
  EXPECT_NE(program.out().find("KONIEC OBLICZEN"), std::string::npos);
}

}  // namespace
}  // namespace niwelak::e2e
