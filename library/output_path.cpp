#include "library/output_path.h"

#include "niwelak/error.h"
#include "library/formats/output_file.h"

namespace niwelak::library {

void writeThrough(const std::string& path, const std::function<std::string(std::FILE*)>& write, std::uint64_t bytes,
                  bool atLeast) {
  generate::OutputFile file(path);
  if (file.stream() == nullptr) throw Error(Error::Kind::File, file.error());
  const auto kind = atLeast ? generate::OutputFile::SizeKind::AtLeast : generate::OutputFile::SizeKind::Exact;
  if (std::string full = file.reserve(bytes, kind); !full.empty()) {
    throw Error(Error::Kind::File, full + "; " + file.unfinishedNote());
  }
  std::string failure = write(file.stream());
  if (failure.empty()) failure = file.commit();
  if (!failure.empty()) throw Error(Error::Kind::File, failure + "; " + file.unfinishedNote());
}

}  // namespace niwelak::library
