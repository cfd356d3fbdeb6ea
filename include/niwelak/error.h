#pragma once
// Every failure of the library is one exception type, carrying the message
// the command-line tool prints for the same failure, and what kind of
// failure it is, so that a binding can map it onto its own errors.
#include <stdexcept>
#include <string>

#include "niwelak/api.h"

namespace niwelak {

class NIWELAK_API Error : public std::runtime_error {
 public:
  enum class Kind {
    InvalidArgument,  // an option, a profile or a block the operation cannot work with
    File,             // a file that cannot be read, is not of its kind, or cannot be written
    Cancelled,        // the caller's progress callback asked to stop
  };

  Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  ~Error() override;

  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

}  // namespace niwelak
