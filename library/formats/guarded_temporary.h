#pragma once
// A temporary file that does not outlive the process by accident: from its
// creation until it is renamed or removed, its path stands in a table that
// a signal handler reads, so that SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE,
// SIGXFSZ and the signals of a crash (SIGABRT, SIGBUS, SIGFPE, SIGILL,
// SIGSEGV) remove it before the process ends.
//
// The handler only unlinks paths prepared beforehand, then restores the
// signal's default action and raises it again, so the process still ends
// by that signal and its parent sees it (a shell reports 128 + the signal
// number: 129, 130, 143 ...).  It runs in whichever thread receives the
// signal, worker threads included.  A signal that was ignored when the
// first temporary file was made (nohup, a background job) stays ignored,
// and a handler someone else installed is left alone.
#include <string>

namespace niwelak::generate {

class GuardedTemporary {
 public:
  GuardedTemporary() = default;
  ~GuardedTemporary();  // removes the file if it is still there
  GuardedTemporary(const GuardedTemporary&) = delete;
  GuardedTemporary& operator=(const GuardedTemporary&) = delete;

  // Creates a new file from `pattern`, whose last six characters are
  // XXXXXX, with permissions 0600; returns its descriptor, or -1 with errno
  // set.  Only one file per object.
  int create(const std::string& pattern);

  // The file's path while it is held, else empty.
  const std::string& path() const { return path_; }

  // Renames the file onto `target`; from then on it is no longer guarded.
  // Returns false with errno set, the file still held.
  bool renameTo(const std::string& target);

  // Removes the file now.
  void remove();

 private:
  int slot_ = -1;
  std::string path_;
};

}  // namespace niwelak::generate
