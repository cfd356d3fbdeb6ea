#include "library/formats/guarded_temporary.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace niwelak::generate {
namespace {

// A slot is written only while it is not armed, and read by the handler
// only while it is, so the handler never sees a path being changed.
enum : int { FREE, CLAIMED, ARMED };
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slot states");

struct Slot {
  std::atomic<int> state{FREE};
  char path[PATH_MAX];
};

constexpr int SLOTS = 16;
Slot slots[SLOTS];

constexpr int TERMINATING[] = {SIGHUP, SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGXFSZ,
                               SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};
// Those sent from outside; the others arise from the thread's own work and
// must not be blocked.
constexpr int FROM_OUTSIDE[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

std::once_flag handlersInstalled;

extern "C" void removeTemporariesAndRaise(int signal) {
  for (Slot& slot : slots) {
    if (slot.state.load() == ARMED) {
      unlink(slot.path);
    }
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  // Pending until the handler returns, then delivered with the default
  // action: the process ends by this signal.
  raise(signal);
}

void installHandlers() {
  struct sigaction handler {};
  handler.sa_handler = removeTemporariesAndRaise;
  sigemptyset(&handler.sa_mask);
  for (const int signal : FROM_OUTSIDE) {
    sigaddset(&handler.sa_mask, signal);
  }
  for (const int signal : TERMINATING) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
      sigaction(signal, &handler, nullptr);
    }
  }
}

// Keeps a signal from outside from arriving in this thread between a
// change to the file and the matching change to its slot.
class OutsideSignalsBlocked {
 public:
  OutsideSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : FROM_OUTSIDE) {
      sigaddset(&blocked, signal);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~OutsideSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  OutsideSignalsBlocked(const OutsideSignalsBlocked&) = delete;
  OutsideSignalsBlocked& operator=(const OutsideSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

GuardedTemporary::~GuardedTemporary() { remove(); }

int GuardedTemporary::create(const std::string& pattern) {
  if (slot_ >= 0) {
    errno = EBUSY;
    return -1;
  }
  if (pattern.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::call_once(handlersInstalled, installHandlers);
  int chosen = -1;
  for (int s = 0; s < SLOTS && chosen < 0; ++s) {
    int expected = FREE;
    if (slots[s].state.compare_exchange_strong(expected, CLAIMED)) {
      chosen = s;
    }
  }
  if (chosen < 0) {
    errno = EMFILE;
    return -1;
  }
  Slot& slot = slots[chosen];
  std::memcpy(slot.path, pattern.c_str(), pattern.size() + 1);
  int fd = -1;
  int error = 0;
  {
    const OutsideSignalsBlocked blocked;
    fd = mkstemp(slot.path);
    error = errno;
    slot.state.store(fd >= 0 ? ARMED : FREE);
  }
  if (fd < 0) {
    errno = error;
    return -1;
  }
  slot_ = chosen;
  path_ = slot.path;
  return fd;
}

bool GuardedTemporary::renameTo(const std::string& target) {
  if (slot_ < 0) {
    errno = ENOENT;
    return false;
  }
  int result = 0;
  int error = 0;
  {
    const OutsideSignalsBlocked blocked;
    result = std::rename(path_.c_str(), target.c_str());
    error = errno;
    if (result == 0) {
      slots[slot_].state.store(FREE);
    }
  }
  if (result != 0) {
    errno = error;
    return false;
  }
  slot_ = -1;
  path_.clear();
  return true;
}

void GuardedTemporary::remove() {
  if (slot_ < 0) {
    return;
  }
  {
    const OutsideSignalsBlocked blocked;
    unlink(path_.c_str());
    slots[slot_].state.store(FREE);
  }
  slot_ = -1;
  path_.clear();
}

}  // namespace niwelak::generate
