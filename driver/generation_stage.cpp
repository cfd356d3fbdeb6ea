#include "driver/stages.h"

namespace niwelak {

void generateAndReport() {}

}  // namespace niwelak
