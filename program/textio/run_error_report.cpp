#include "program/textio/run_error_report.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/textio/message_file.h"
#include "program/textio/program_units.h"
#include "program/textio/unit_table.h"

namespace niwelak {
namespace {

constexpr int EXIT_ERROR_STOP = 255;
constexpr int EXIT_INTERRUPT = 254;
constexpr int EXIT_MESSAGE_FILE = 252;

void writeError(const std::string& text) {
  const char* bytes = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, bytes, left);
    if (n <= 0) return;  // nowhere left to report to
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Message line and traceback, after the first line of a report.  Ends the
// program with exit code 252 when the message file cannot be read.
void finishReport(std::string report, int error) {
  const std::string path = messageFilePath();
  std::string text;
  switch (path.empty() ? MessageLookup::NoFile : lookUpMessage(path.c_str(), error, text)) {
    case MessageLookup::Found:
      report += "\r\n      " + text;
      break;
    case MessageLookup::NoFile:
      break;
    case MessageLookup::Unreadable:
      writeError(report + "\r\nError in reading error messages file\r\n");
      UnitTable::flushConsoleLine();
      std::exit(EXIT_MESSAGE_FILE);
  }
  report += "\r\n";
  for (std::size_t i = unitDepth() - 1; i >= 1; --i) {
    char line[64];
    std::snprintf(line, sizeof line, "Called at %.8s + 0x%05X\r\n", unitFrame(i - 1).name8,
                  unitFrame(i).callLocation & 0xFFFFFu);
    report += line;
  }
  writeError(report);
}

std::string unitReportLine(int error, const char* unitName8) {
  return "\r\nError in " + std::string(unitName8, 8) + "  Error number " + std::to_string(error);
}

extern "C" void onInterrupt(int) {
  static const char message[] = "\r\nExecution terminated because of CTRL-BREAK\r\n";
  if (::write(STDERR_FILENO, message, sizeof message - 1) < 0) {
  }
  UnitTable::flushConsoleLine();
  _exit(EXIT_INTERRUPT);
}

}  // namespace

void RunErrorReport::statementError(int error, int statement, const char* unitName8) {
  finishReport("\r\nError at line " + std::to_string(statement) + " in " + std::string(unitName8, 8) +
                   "  Error number " + std::to_string(error),
               error);
  UnitTable::flushConsoleLine();
  std::exit(EXIT_ERROR_STOP);
}

void RunErrorReport::unitError(int error, const char* unitName8) {
  finishReport(unitReportLine(error, unitName8), error);
  UnitTable::flushConsoleLine();
  std::exit(EXIT_ERROR_STOP);
}

void RunErrorReport::warning(int error, const char* unitName8) {
  finishReport(unitReportLine(error, unitName8), error);
}

void RunErrorReport::normalEnd() {
  UnitTable::flushConsoleLine();
  std::exit(0);
}

void RunErrorReport::installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  // A write to a closed pipe, or one past the file-size limit of the
  // process, must fail and be reported like any failed write (a full disk),
  // not kill the program silently with a partial results file.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace niwelak
