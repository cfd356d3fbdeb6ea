// The generation stage of a pass: the steps of the realization grid in
// their order, with this pass's block of the results file written once the
// spline table exists and before the grid statistics appear.
#include "program/driver/results_block.h"
#include "program/driver/stages.h"
#include "program/driver/store.h"
#include "program/postproc/realization_grid.h"

namespace niwelak {

void generateAndReport() {
  Store& s = store;
  generateRealization(s.TRACE1.data(), s.TRACE2.data(), s.CWORK.data(), s.NX, s.NY, s.H, s.GWM.data(), s.ND,
                      s.DOMEGA, s.DEY, s.WKO, s.OMEGA0, s.ZXY.data(), s.IY, s.YDIST);
  offerRealizationListing(s.ZXY.data(), s.NX, s.NY, s.ANSWER);
  s.X1 = 0.0f;
  buildProfile(s.TRACE1.data(), s.NX, s.H, s.X.data(), s.NSPL, s.STATX.data(), s.WPRDX.data(), s.SPLM.data(),
               s.SPLE.data(), s.SPLG.data(), s.SPLR.data());
  writeResultsBlock();
  reportGridStatistics(s.ZXY.data(), s.NX, s.NY, s.H, s.DEY, s.STAT.data(), s.IST);
}

}  // namespace niwelak
