#pragma once
// The file a command writes its output to, opened so that naming a path
// never harms what stands there:
// - "-" (or nothing), /dev/stdout, /dev/stderr, /dev/fd/N: that descriptor;
// - a regular file, or a name that does not exist yet: a temporary file in
//   the same directory, renamed onto the name when complete, so the name
//   holds either what it held before or the whole output.  An existing file
//   is replaced, keeping its permissions; one we may not write is refused;
// - a symbolic link: followed, through chains of links and relative
//   targets, to its final target, which is replaced or created the same
//   way; the link itself stays as it was;
// - anything else (a terminal, /dev/null, a FIFO, a socket, any device):
//   opened and written directly, as a shell redirection would, with no
//   temporary file and no rename;
// - a directory: refused.
// A temporary file goes on every failure, when the object ends without a
// commit, and when a signal ends the process (see guarded_temporary.h).
#include <cstdio>
#include <string>

#include "tool/generate/guarded_temporary.h"

namespace niwelak::generate {

class OutputFile {
 public:
  enum class Kind {
    Descriptor,  // standard output or another open descriptor
    Replaced,    // by way of a temporary file
    Direct,      // written where it stands
  };

  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Null when the output could not be opened; error() then says why, in a
  // sentence that names the path.
  std::FILE* stream() const { return stream_; }
  const std::string& error() const { return error_; }
  Kind kind() const { return kind_; }

  // Finishes the output: flushes, closes and, for a replaced file, renames
  // the temporary file onto its target.  Returns an empty string, or what
  // failed (the temporary file is then gone).
  std::string commit();

  // What became of the path when the output did not complete, for the
  // message that reports the failure.
  std::string unfinishedNote() const;

 private:
  void openDescriptor(int fd);
  void openReplacement(const std::string& target, bool exists, unsigned permissions);
  // `truncate` for what a link of /proc leads to, which may be a regular
  // file: it is truncated, as a redirection would.
  void openDirect(const std::string& target, bool socket, bool truncate);
  void fail(const std::string& what, const std::string& path);
  void discard();

  std::string path_;     // as given
  std::string target_;   // the file that is replaced or written
  bool existed_ = false;
  Kind kind_ = Kind::Direct;
  GuardedTemporary temporary_;
  std::FILE* stream_ = nullptr;
  std::string error_;
};

}  // namespace niwelak::generate
