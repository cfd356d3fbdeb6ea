#include "niwelak/error.h"

namespace niwelak {

// Out of line, so that the exception's type information has one home, in
// the library, and a program catches the library's exceptions by type.
Error::~Error() = default;

}  // namespace niwelak
