// The order of one pass.
#include "program/driver/stages.h"
#include "program/driver/store.h"

namespace niwelak {

void runPass() {
  askInputMode();
  if (store.IFILTR == 1) askTyreHalfLength();
  if (store.IST == 1) runMeasuredInput();
  askGridAndBand();
  chooseRoadClass();
  askCoherence();
  evaluateSpectrum();
  generateAndReport();
}

}  // namespace niwelak
