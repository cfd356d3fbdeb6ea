// The checked mathematical functions: which arguments raise a warning, its
// report and traceback, and the value returned so the computation goes on.
#include "program/textio/checked_math.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

namespace niwelak {
namespace {

constexpr Extended inf = std::numeric_limits<Extended>::infinity();
constexpr Extended nan = std::numeric_limits<Extended>::quiet_NaN();

// Runs `f` with standard error going to a temporary file; returns what it wrote.
std::string capturedStderr(const std::function<void()>& f) {
  // The setting stays in force for the process after the return. The reports expected below
  // consist of the error line and the traceback alone.
  setenv("NIWELAK_MSG", "/nonexistent/messages", 1);
  std::FILE* tmp = std::tmpfile();
  // The original descriptor is kept before it is replaced, so that later output, including that of
  // googletest, reaches the real standard error again.
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(tmp), STDERR_FILENO);
  f();
  dup2(saved, STDERR_FILENO);
  close(saved);
  // The duplicated descriptor shares its file offset with tmp, so after the writes the position is
  // at the end and reading needs a rewind.
  std::rewind(tmp);
  std::string out;
  char buf[512];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, tmp)) > 0;) out.append(buf, n);
  std::fclose(tmp);
  return out;
}

struct WarningCase {
  const char* what;
  // Deferred as a function so that the warning is raised only once standard error has been
  // redirected, not while the table is built.
  std::function<Extended()> call;
  const char* report;  // first line of the report, "" when there is none
  Extended result;     // NaN means: the result is NaN
};

TEST(CheckedMath, WarningsAndResults) {
  // A warning does not imply a NaN result. The exponential gives 0 or infinity beyond its limits,
  // the sine at its limit still returns the sine, and 0 to the power 0 gives 1. A negative base
  // gives NaN even for the exponent 2, yet passes silently with exponent 0.
  const WarningCase cases[] = {
      {"exp in range", [] { return checkedExp(1.0L); }, "", std::exp(1.0L)},
      {"exp at the negative limit", [] { return checkedExp(-88.7228394f); }, "Error in F@EX3     Error number 1008", 0.0L},
      {"exp just inside", [] { return checkedExp(-88.72f); }, "", std::exp(static_cast<Extended>(-88.72f))},
      {"exp large positive", [] { return checkedExp(100.0L); }, "Error in F@EX3     Error number 1008", inf},
      {"exp of -inf", [] { return checkedExp(-inf); }, "Error in F@EX3     Error number 1008", 0.0L},
      {"exp of NaN", [] { return checkedExp(nan); }, "Error in F@EX3     Error number 1008", nan},
      {"sqrt of 4", [] { return checkedSqrt(4.0L); }, "", 2.0L},
      {"sqrt of 0", [] { return checkedSqrt(0.0L); }, "", 0.0L},
      {"sqrt of negative", [] { return checkedSqrt(-1.0L); }, "Error in F@SQ3     Error number 1024", nan},
      {"sqrt of inf", [] { return checkedSqrt(inf); }, "Error in F@SQ3     Error number 1024", inf},
      {"sin in range", [] { return checkedSin(0.5L); }, "", std::sin(0.5L)},
      {"sin at the limit", [] { return checkedSin(823549.6875L); }, "Error in F@SN3     Error number 1190",
       std::sin(823549.6875L)},
      {"sin of NaN", [] { return checkedSin(nan); }, "Error in F@SN3     Error number 1190", nan},
      {"cos below the limit", [] { return checkedCos(-823549.625L); }, "", std::cos(-823549.625L)},
      {"cos of inf", [] { return checkedCos(inf); }, "Error in F@CS3     Error number 1196", nan},
      {"trunc", [] { return checkedTrunc(-2.7L); }, "", -2.0L},
      {"trunc of NaN", [] { return checkedTrunc(nan); }, "Error in F@AI3     Error number 1102", nan},
      {"pow", [] { return checkedPow(4.0L, 0.5L); }, "", 2.0L},
      {"pow negative base", [] { return checkedPow(-2.0L, 2.0L); }, "Error in F@EFF     Error number 1230", nan},
      {"pow negative base, zero exponent", [] { return checkedPow(-2.0L, 0.0L); }, "", 1.0L},
      {"pow zero to zero", [] { return checkedPow(0.0L, 0.0L); }, "Error in F@EFF     Error number 1230", 1.0L},
      {"pow zero to negative", [] { return checkedPow(0.0L, -1.0L); }, "Error in F@EFF     Error number 1230", inf},
      {"pow infinite exponent", [] { return checkedPow(2.0L, inf); }, "Error in F@EFF     Error number 1230", inf},
      {"pow NaN base", [] { return checkedPow(nan, 1.0L); }, "Error in F@EFF     Error number 1230", nan},
  };
  for (const WarningCase& c : cases) {
    Extended result = 0;
    const std::string err = capturedStderr([&] { result = c.call(); });
    if (*c.report == '\0') {
      EXPECT_EQ(err, "") << c.what;
    } else {
      // The five hexadecimal digits are copied from the output itself, just before the final
      // two-character line end, so the offset may vary while the rest of the text is fixed. No
      // UnitCall is alive here, so NIWELAKA is the only traceback line.
      EXPECT_EQ(err, std::string("\r\n") + c.report + "\r\nCalled at NIWELAKA + 0x" +
                         err.substr(err.size() - 7, 5) + "\r\n")
          << c.what;
      // The 4 counts the line ends before and after the report line: a report of 36 characters
      // puts the traceback at position 40.
      EXPECT_EQ(err.find("Called at NIWELAKA + 0x"), std::string(c.report).size() + 4) << c.what;
    }
    // NaN compares unequal to itself, so an equality check could not pass for these cases.
    if (std::isnan(c.result)) {
      EXPECT_TRUE(std::isnan(result)) << c.what;
    } else {
      EXPECT_EQ(result, c.result) << c.what;
    }
  }
}

TEST(CheckedMath, TracebackNamesEveryUnitInTheChain) {
  const std::string err = capturedStderr([] {
    // Both objects need names: a temporary would be destroyed at the end of its statement, before
    // checkedSqrt builds the traceback. Unit names are padded to eight characters, which is why
    // FFT is followed by six blanks in the pattern, five of padding and one separator.
    const UnitCall outer{"REALXY1 "};
    const UnitCall inner{"FFT     "};
    checkedSqrt(-1.0L);
  });
  // Innermost caller first, each with five upper-case hexadecimal digits.
  const std::string hex = "[0-9A-F]{5}";
  // A full match also rejects extra lines before or after the chain.
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      err, testing::internal::RE("\r\nError in F@SQ3     Error number 1024\r\n"
                                 "Called at FFT      \\+ 0x" + hex + "\r\n"
                                 "Called at REALXY1  \\+ 0x" + hex + "\r\n"
                                 "Called at NIWELAKA \\+ 0x" + hex + "\r\n")))
      << err;
}

TEST(CheckedMathDeathTest, ArraySizeCheckStopsTheProgram) {
  setenv("NIWELAK_MSG", "/nonexistent/messages", 1);
  // The largest accepted size must simply return; if it stopped the program, the test process
  // itself would end here.
  checkArraySize(65536);
  // The statement runs in a child process whose standard error googletest captures itself, so
  // capturedStderr is not needed. The text has to occur somewhere in that output.
  EXPECT_EXIT(checkArraySize(65537), testing::ExitedWithCode(255), "Error in F@SCH     Error number 1236");
}

}  // namespace
}  // namespace niwelak
