/*
 * Writes one pass's block to the results unit from values the earlier stages left in the store,
 * and changes none of them. The data section comes first, then the parameter summary. The profile,
 * its statistics and its spline table must be built before the call, because NSPL sets the length
 * of both listings.
 */
#include "program/driver/results_block.h"

#include "program/driver/results_file.h"
#include "program/driver/results_block_texts.h"
#include "program/driver/store.h"
#include "program/textio/statements.h"

namespace niwelak {
namespace {

using namespace results_block_texts;

void writeDataSection() {
  write(RESULTS_UNIT, 620, FIRST_LINE, store.X1, store.NSPL, store.H);
  // One statement, and so one line, per interval: AK, BK, CK, DK.
  for (Integer K = 1; K <= store.NSPL; ++K) {
    // Four coefficients per interval lie side by side: K = 3 starts at index 8.
    const Real* column = &store.WPRDX[static_cast<std::size_t>(4 * (K - 1))];
    write(RESULTS_UNIT, 622, SPLINE_LINE, column[0], column[1], column[2], column[3]);
  }
  write(RESULTS_UNIT, 624,
        SPLINE_CAPTION);
  write(RESULTS_UNIT, 626,
        X1_AND_SLA, store.X1,
        store.SLA);
  write(RESULTS_UNIT, 628, STEP, store.H);
  write(RESULTS_UNIT, 630, STATISTICS_HEADING);
  // STATX[1] is skipped because the text has labels for four values only.
  write(RESULTS_UNIT, 632,
        STATISTICS,
        store.STATX[0], store.STATX[2], store.STATX[3], store.STATX[4]);
  write(RESULTS_UNIT, 634,
        PROFILE_HEADING);
  for (Integer I = 1; I <= store.NSPL; ++I) {
    // Multiplying from X1 keeps rounding errors from adding up along the profile: X1 = 0, H = 0.5
    // and I = 3 give 1.0.
    const Real XOD = static_cast<Real>(store.X1 + static_cast<Extended>(I - 1) * store.H);
    write(RESULTS_UNIT, 636, PROFILE_LINE, XOD, store.X[static_cast<std::size_t>(I - 1)]);
  }
}

void writeParameterSummary() {
  write(RESULTS_UNIT, 640, SUMMARY_HEADING);
  write(RESULTS_UNIT, 642, IST_LINE, store.IST);
  if (store.IST == 0) write(RESULTS_UNIT, 644, IFILTR_LINE, store.IFILTR);
  write(RESULTS_UNIT, 646, SLA_LINE, store.SLA);
  write(RESULTS_UNIT, 648,
        GRID,
        store.NX, store.NY, store.DEX, store.DEY, store.ALX, store.ALY);
  if (store.IST == 0) {
    write(RESULTS_UNIT, 650,
          STATISTICAL_DESCRIPTION,
          store.NRKOD, store.WE, store.GWM0, store.WKO, store.ND, store.DOMEGA, store.WL, store.WU, store.DF2,
          store.OMODD, store.OMODG);
  }
  write(RESULTS_UNIT, 652, ROAD_CODES);
}

}  // namespace

void writeResultsBlock() {
  writeDataSection();
  writeParameterSummary();
}

}  // namespace niwelak
