// NIWELAK: random realizations of road-surface unevenness.
//
// Start: the record-length switch, the results file (never overwritten),
// the constants and catalogue tables; then passes until the user finishes.
#include <algorithm>

#include "program/driver/results_file.h"
#include "program/driver/stages.h"
#include "program/driver/store.h"
#include "program/spectrum/road_classes.h"
#include "program/textio/record_length_switch.h"
#include "program/textio/run_error_report.h"
#include "program/textio/unit_table.h"

namespace {

using namespace niwelak;

void applyRecordLengthSwitch(int argc, char** argv) {
  int length = UnitTable::maxRecordLength();
  if (const int error = parseRecordLengthSwitch(argc, argv, length); error != 0) {
    RunErrorReport::unitError(error, "NIWELAKA");
  }
  UnitTable::setMaxRecordLength(length);
}

void setConstants() {
  store.PI = 3.1415927f;
  store.PI2 = 6.2831855f;
  store.SLA = 0.0f;
  std::copy(CATALOGUE_WE.begin(), CATALOGUE_WE.end(), store.WETAB.begin());
  std::copy(CATALOGUE_GWM0.begin(), CATALOGUE_GWM0.end(), store.GWMTAB.begin());
}

}  // namespace

int main(int argc, char** argv) {
  UnitTable::guardStandardDescriptors();
  RunErrorReport::installInterruptHandler();
  applyRecordLengthSwitch(argc, argv);
  openResultsFile();
  setConstants();
  for (;;) {
    runPass();
    if (decideToFinish()) break;
    showRestartBanner();
  }
  showClosingBanner();
  RunErrorReport::normalEnd();
}
