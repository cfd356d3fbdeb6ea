#include "driver/stages.h"

namespace niwelak {

void evaluateSpectrum() {}

}  // namespace niwelak
