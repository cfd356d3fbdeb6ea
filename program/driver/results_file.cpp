/*
 * Opens the results file on its unit and hands a nonzero error code to the run-error report with
 * statement number 186.
 */
#include "program/driver/results_file.h"

#include "program/textio/run_error_report.h"
#include "program/textio/unit_table.h"

namespace niwelak {

void openResultsFile() {
  constexpr Integer OPEN_STATEMENT = 186;
  if (const int error = UnitTable::openNewFile(RESULTS_UNIT, RESULTS_FILE_NAME); error != 0) {
    RunErrorReport::statementError(error, OPEN_STATEMENT, "NIWELAKA");
  }
}

}  // namespace niwelak
