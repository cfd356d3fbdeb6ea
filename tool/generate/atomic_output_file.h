#pragma once
// An output file that appears under its name only when complete: written
// to a temporary file beside the target and renamed over it at commit.
// Anything that ends before the commit leaves no file and no temporary.
#include <cstdio>
#include <filesystem>
#include <string>

namespace niwelak::generate {

class AtomicOutputFile {
 public:
  explicit AtomicOutputFile(std::filesystem::path target);
  ~AtomicOutputFile();
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

  // Null when the temporary file could not be created; error() says why.
  std::FILE* stream() const { return stream_; }
  const std::string& error() const { return error_; }

  // Flushes, closes and renames; returns an empty string or what failed,
  // in which case nothing is left behind.
  std::string commit();

 private:
  void discard();

  std::filesystem::path target_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  std::string error_;
};

}  // namespace niwelak::generate
