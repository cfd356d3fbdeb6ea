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
// A file that must stand beside another (a sidecar) is opened with
// Target::RegularFile: then anything but a regular file or a new name is
// refused, so that nothing waits for the reader of a FIFO or writes into a
// device where a file was meant.
//
// A replaced file reaches the disk before its name does: the temporary
// file is synced before the rename, and its directory after it, so that a
// crash leaves the name with the old file or the whole new one.
// A temporary file goes on every failure, when the object ends without a
// commit, and when a signal ends the process (see guarded_temporary.h).
#include <cstdint>
#include <cstdio>
#include <string>

#include "library/formats/guarded_temporary.h"

namespace niwelak::generate {

class OutputFile {
 public:
  enum class Kind {
    Descriptor,  // standard output or another open descriptor
    Replaced,    // by way of a temporary file
    Direct,      // written where it stands
  };

  enum class Target {
    Any,          // as above
    RegularFile,  // a regular file or a new name, nothing else
  };

  explicit OutputFile(const std::string& path, Target target = Target::Any);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Null when the output could not be opened; error() then says why, in a
  // sentence that names the path.
  std::FILE* stream() const { return stream_; }
  const std::string& error() const { return error_; }
  Kind kind() const { return kind_; }

  // For a replaced file: empty when `bytes` fit in the free space of the
  // target's file system, else a message with both figures (the output is
  // then discarded: stream() is null and commit() returns the message).
  // Other kinds have no room to run out of that could be known: empty.
  // `bytes` is the output's size, the least it takes, or an estimate.
  enum class SizeKind { Exact, AtLeast, About };
  std::string reserve(std::uint64_t bytes, SizeKind kind = SizeKind::Exact);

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
  std::string shownPath() const;
  void discard();

  std::string path_;     // as given
  std::string target_;   // the file that is replaced or written
  bool existed_ = false;
  bool renamed_ = false;  // in place, but its directory could not be synced
  Kind kind_ = Kind::Direct;
  GuardedTemporary temporary_;
  std::FILE* stream_ = nullptr;
  std::string error_;
};

}  // namespace niwelak::generate
