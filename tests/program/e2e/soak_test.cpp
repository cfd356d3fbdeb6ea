// Five hundred passes in one run: every pass appends its block, the program
// keeps its memory and its descriptors as they were after the first pass,
// and the five hundredth decision ends it normally.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "program/e2e/live_program.h"
#include "program/e2e/run_program.h"
#include "program/e2e/typical_pass.h"


namespace niwelak::e2e {
namespace {

constexpr int PASSES = 500;
const std::string DECISION_PROMPT = "Wybierz !!!";

// The answers of one pass without its decision.
std::string passWithoutDecision() {
  std::vector<std::string> a = typicalPassAnswers();
  a.pop_back();
  return answers(a);
}

TEST(Soak, FiveHundredPassesInOneRun) {
  LiveProgram program;
  program.type(passWithoutDecision());
  ASSERT_TRUE(program.readUntil(DECISION_PROMPT, 1));
  const long peakAfterOne = program.procStatus("VmHWM");
  const std::vector<std::string> descriptorsAfterOne = program.openDescriptors();
  const std::string firstBlock = program.fileText("NIWZBIOR.WYN");
  ASSERT_GT(firstBlock.size(), 100000u);

  for (int pass = 2; pass <= PASSES; ++pass) {
    ASSERT_TRUE(program.type(answers({"0"}) + passWithoutDecision())) << "pass " << pass;
    ASSERT_TRUE(program.readUntil(DECISION_PROMPT, static_cast<std::size_t>(pass))) << "pass " << pass;
  }
  const long peakAfterAll = program.procStatus("VmHWM");
  const std::vector<std::string> descriptorsAfterAll = program.openDescriptors();
  program.type(answers({"1"}));
  program.closeInput();
  ASSERT_EQ(program.wait(60000), 0) << program.err();
  EXPECT_EQ(program.err(), "");

  // Every pass synthesises the same reference realization, so the file is
  // the first block PASSES times over.
  const std::string results = program.fileText("NIWZBIOR.WYN");
  ASSERT_EQ(results.size(), firstBlock.size() * PASSES);
  for (int pass = 0; pass < PASSES; ++pass) {
    ASSERT_EQ(results.compare(firstBlock.size() * pass, firstBlock.size(), firstBlock), 0) << "block " << pass + 1;
  }
  EXPECT_EQ(countOf(program.out(), "ROZPOCZYNAMY OBLICZENIA OD NOWA"), static_cast<std::size_t>(PASSES - 1));
  EXPECT_EQ(countOf(program.out(), "KONIEC OBLICZEN"), 1u);

  EXPECT_EQ(descriptorsAfterAll, descriptorsAfterOne);
  RecordProperty("VmHWM_kB_after_1_pass", std::to_string(peakAfterOne));
  RecordProperty("VmHWM_kB_after_500_passes", std::to_string(peakAfterAll));
  std::printf("peak resident memory: %ld kB after 1 pass, %ld kB after %d passes\n", peakAfterOne, peakAfterAll,
              PASSES);
#ifndef NIWELAK_UNDER_ASAN
  // Nothing is allocated per pass.  (Under the address sanitizer freed
  // memory sits in quarantine, so there the peak grows by design.)
  EXPECT_LE(peakAfterAll, peakAfterOne + 256) << peakAfterOne << " kB after one pass";
#endif
}

}  // namespace
}  // namespace niwelak::e2e
