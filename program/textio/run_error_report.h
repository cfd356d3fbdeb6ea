#pragma once
// Every way the program ends, and the reports of failing statements and of
// the mathematical functions.  Reports go to standard error; every ending
// flushes the open console line.
//
// Exit codes: 0 normal end, 255 error stop, 254 interrupt key, 252 the
// message file could not be read while a report was written.

namespace niwelak {

class RunErrorReport {
 public:
  // "Error at line <statement> in <unit>  Error number <error>", message
  // line, traceback; exit code 255.
  [[noreturn]] static void statementError(int error, int statement, const char* unitName8);
  // "Error in <unit>  Error number <error>", message line, traceback; 255.
  [[noreturn]] static void unitError(int error, const char* unitName8);
  // The unit report's text, then the program goes on.
  static void warning(int error, const char* unitName8);
  // The end after the last statement: no message, exit code 0.
  [[noreturn]] static void normalEnd();
  // Makes the interrupt key end the program with its report (exit code 254),
  // and makes writes to a closed pipe or past the file-size limit fail
  // instead of killing the program.
  static void installInterruptHandler();
};

// The 8-character name of the program unit that is running now ("NIWELAKA"
// for the main routine).
const char* currentUnitName();

}  // namespace niwelak
