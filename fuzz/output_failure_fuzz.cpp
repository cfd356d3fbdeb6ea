// The output path when the descriptor behind it fails: pieces of text
// written in order from several threads (output_blocks.h) to an
// OutputFile (output_file.h) whose far end gives way.  Whatever the
// failure and wherever it comes, a run reports success only when every
// byte arrived in order, and it always reports a failure it was shown.
//
// The first byte picks the far end:
//   0  a stream whose writes the input scripts: taken whole, cut short,
//      refused with EINTR or with ENOSPC (unbuffered, so that each write
//      of a piece meets the script);
//   1  a pipe named as /dev/fd/N whose reader takes a scripted number of
//      bytes in scripted gulps, may interrupt the writer with a signal
//      (EINTR or a short write), and then closes it (EPIPE, SIGPIPE
//      ignored);
//   2  a regular file, replaced by way of a temporary file, under a limit
//      on the size of files (EFBIG, SIGXFSZ ignored).
// The next bytes give the threads and the pieces; the rest is the script.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "library/formats/output_blocks.h"
#include "library/formats/output_file.h"

namespace {

using niwelak::fuzz::Bytes;
using niwelak::fuzz::require;
namespace generate = niwelak::generate;

std::string scratch;

// The text of piece `index`: `size` bytes that tell pieces and places
// apart, so that a piece lost, repeated or out of order shows.
std::string pieceText(std::size_t index, std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t j = 0; j < size; ++j) text[j] = static_cast<char>('a' + (index * 7 + j) % 26);
  if (size > 0) text[size - 1] = '\n';
  return text;
}

struct Pieces {
  unsigned threads = 1;
  std::vector<std::size_t> sizes;
  std::string whole;
};

Pieces piecesFrom(Bytes& in) {
  Pieces p;
  p.threads = static_cast<unsigned>(in.small(1, 4));
  const int count = in.small(1, 24);
  for (int i = 0; i < count; ++i) {
    // Up to about 48 kB a piece, so that some outputs outgrow a pipe.
    const std::size_t size = static_cast<std::size_t>(in.byte()) * static_cast<std::size_t>(in.small(1, 192));
    p.sizes.push_back(size);
    p.whole += pieceText(static_cast<std::size_t>(i), size);
  }
  return p;
}

std::string writePieces(std::FILE* out, const Pieces& p) {
  return generate::writePiecesInOrder(
      out, p.sizes.size(), p.threads,
      [&p](std::size_t index, generate::TextPiece& piece) { piece.append(pieceText(index, p.sizes[index])); },
      "fuzz");
}

// 0: a scripted stream.
struct Script {
  std::vector<std::uint8_t> steps;
  std::size_t next = 0;
  std::string received;
  bool refused = false;  // a write was cut short or refused
};

ssize_t scriptedWrite(void* cookie, const char* data, std::size_t size) {
  Script& s = *static_cast<Script*>(cookie);
  const std::uint8_t step = s.next < s.steps.size() ? s.steps[s.next] : 0;
  ++s.next;
  switch (step % 8) {
    case 5:  // a short write
      if (size > 1) {
        s.received.append(data, size / 2);
        s.refused = true;
        return static_cast<ssize_t>(size / 2);
      }
      break;
    // A cookie's write reports a failure as 0 bytes written, never as -1:
    // the C library takes its count as it comes, and a negative one would
    // move its buffer pointers backwards.
    case 6:
      s.refused = true;
      errno = EINTR;
      return 0;
    case 7:
      s.refused = true;
      errno = ENOSPC;
      return 0;
    default:
      break;
  }
  s.received.append(data, size);
  return static_cast<ssize_t>(size);
}

void scriptedStream(Bytes& in, const Pieces& p) {
  Script script;
  const std::string_view steps = in.rest();
  script.steps.assign(steps.begin(), steps.end());
  cookie_io_functions_t io{};
  io.write = scriptedWrite;
  std::FILE* out = fopencookie(&script, "w", io);
  require(out != nullptr, "fopencookie");
  std::setvbuf(out, nullptr, _IONBF, 0);
  const std::string error = writePieces(out, p);
  const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
  std::fclose(out);
  if (script.refused) {
    require(!error.empty() || !flushed, "a write was cut short or refused, yet the pieces were reported written");
  }
  if (error.empty() && flushed) require(script.received == p.whole, "reported written, but the bytes differ");
}

// 1: a pipe whose reader gives up.
extern "C" void interrupted(int) {}

void pipeOutput(Bytes& in, const Pieces& p) {
  int ends[2];
  require(pipe2(ends, O_CLOEXEC) == 0, "pipe");
  fcntl(ends[1], F_SETPIPE_SZ, 4096);
  const int capacity = fcntl(ends[1], F_GETPIPE_SZ);
  const std::size_t wanted = static_cast<std::size_t>(in.u32() % (p.whole.size() + 8192));
  const bool interrupt = in.byte() % 2 == 1;
  const std::string_view gulps = in.rest();
  std::string received;
  std::atomic<bool> done{false};
  const pthread_t writer = pthread_self();
  std::thread reader([&] {
    std::vector<char> buffer(65536);
    for (std::size_t g = 0; received.size() < wanted; ++g) {
      const std::size_t gulp = gulps.empty() ? 4096 : 1 + static_cast<std::uint8_t>(gulps[g % gulps.size()]) * 64;
      const ssize_t n = read(ends[0], buffer.data(), std::min({gulp, buffer.size(), wanted - received.size()}));
      if (n <= 0) break;
      received.append(buffer.data(), static_cast<std::size_t>(n));
      if (interrupt && g % 3 == 1 && !done.load()) pthread_kill(writer, SIGUSR1);
    }
    close(ends[0]);
  });
  std::string error;
  {
    generate::OutputFile out("/dev/fd/" + std::to_string(ends[1]));
    require(out.stream() != nullptr, "the pipe was not opened: " + out.error());
    error = writePieces(out.stream(), p);
    const std::string committed = out.commit();
    if (error.empty()) error = committed;
  }
  done.store(true);
  close(ends[1]);
  reader.join();
  if (error.empty()) {
    // The reader had all of it, or what it left was in the pipe when it
    // closed: the writer cannot know of bytes lost there.
    require(p.whole.size() <= received.size() + static_cast<std::size_t>(capacity),
            "reported written, but the reader closed the pipe long before the end");
    require(p.whole.compare(0, received.size(), received) == 0, "the bytes the reader had differ");
  } else if (wanted >= p.whole.size() && !interrupt) {
    require(false, "the reader took everything, yet the output was reported failed: " + error);
  }
}

// 2: a regular file under a limit on the size of files.
void limitedFile(Bytes& in, const Pieces& p) {
  const rlim_t limit = in.u32() % (p.whole.size() + 4096);
  const bool existed = in.byte() % 2 == 1;
  const std::string target = scratch + "/out";
  unlink(target.c_str());
  if (existed) {
    std::FILE* old = std::fopen(target.c_str(), "w");
    std::fputs("old\n", old);
    std::fclose(old);
  }
  // The fuzzer's own handler would take EFBIG for a finding.
  signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  std::string error;
  {
    generate::OutputFile out(target);
    require(out.stream() != nullptr, "the file was not opened: " + out.error());
    rlimit limited = before;
    limited.rlim_cur = std::min(limit, before.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limited);
    error = writePieces(out.stream(), p);
    const std::string committed = out.commit();
    setrlimit(RLIMIT_FSIZE, &before);
    if (error.empty()) error = committed;
  }
  std::string text;
  if (std::FILE* f = std::fopen(target.c_str(), "rb")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  if (p.whole.size() <= limit) {
    require(error.empty(), "the file had room under the limit, yet failed: " + error);
  }
  if (error.empty()) {
    require(text == p.whole, "reported written, but the file differs");
  } else {
    require(existed ? text == "old\n" : access(target.c_str(), F_OK) != 0,
            "a failed output touched the file it was to replace");
  }
  // No temporary file is left behind, whatever happened.
  if (DIR* d = opendir(scratch.c_str())) {
    while (const dirent* e = readdir(d)) {
      require(std::string(e->d_name).find(".tmp-") == std::string::npos, "a temporary file was left behind");
    }
    closedir(d);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Failures are to arrive as errors, not as signals.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction wake {};
  wake.sa_handler = interrupted;  // no SA_RESTART: a blocked write returns early
  sigemptyset(&wake.sa_mask);
  sigaction(SIGUSR1, &wake, nullptr);
  // tmpfs, where syncing costs nothing, when there is one.
  char pattern[] = "/dev/shm/niwelak-output-fuzz-XXXXXX";
  char fallback[] = "/tmp/niwelak-output-fuzz-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) made = mkdtemp(fallback);
  if (made == nullptr) std::abort();
  scratch = made;
  std::atexit([] {
    unlink((scratch + "/out").c_str());
    rmdir(scratch.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const int mode = in.small(0, 2);
  const Pieces p = piecesFrom(in);
  switch (mode) {
    case 0: scriptedStream(in, p); break;
    case 1: pipeOutput(in, p); break;
    default: limitedFile(in, p); break;
  }
  return 0;
}
