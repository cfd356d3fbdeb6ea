#include "program/driver/store.h"

namespace niwelak {

Store store;

}  // namespace niwelak
