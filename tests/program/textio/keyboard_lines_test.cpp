#include "program/textio/keyboard_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace niwelak {
namespace {

// A pipe whose write end is fed by a thread, so the reader sees the bytes
// arrive as from a keyboard or another process, however many there are.
class FedPipe {
 public:
  explicit FedPipe(std::string bytes, std::size_t chunk = 4096) {
    int fds[2];
    if (::pipe(fds) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
    readEnd_ = fds[0];
    writer_ = std::thread([this, bytes = std::move(bytes), chunk, writeEnd = fds[1]] {
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t put = ::write(writeEnd, bytes.data() + at, std::min(chunk, bytes.size() - at));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
        written_ += static_cast<std::size_t>(put);
      }
      ::close(writeEnd);
    });
  }
  ~FedPipe() {
    // Drain what the test left, so the writer never blocks or gets SIGPIPE.
    char sink[4096];
    while (::read(readEnd_, sink, sizeof sink) > 0) {
    }
    writer_.join();
    ::close(readEnd_);
  }
  int fd() const { return readEnd_; }
  std::size_t written() const { return written_; }

 private:
  int readEnd_ = -1;
  std::atomic<std::size_t> written_{0};
  std::thread writer_;
};

struct Record {
  int result;
  std::string line;  // expected when result == 0
};

struct Case {
  const char* name;
  std::string bytes;
  int maxRecordLength;
  std::vector<Record> records;
};

void expectRecords(const std::vector<Case>& cases, std::size_t chunk = 4096) {
  for (const Case& c : cases) {
    FedPipe pipe(c.bytes, chunk);
    DescriptorLineSource source(pipe.fd(), c.maxRecordLength);
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      std::string line = "stale";
      const int result = source.nextLine(line);
      EXPECT_EQ(result, c.records[i].result) << c.name << ", record " << i + 1;
      if (result == 0 && c.records[i].result == 0) {
        EXPECT_EQ(line, c.records[i].line) << c.name << ", record " << i + 1;
      }
    }
  }
}

const std::vector<Case>& lineEndCases() {
  static const std::vector<Case> cases = {
      {"CR LF ends a line", "0.1 0.7\r\n", 1024, {{0, "0.1 0.7"}, {-1, ""}}},
      {"bare LF ends a line", "0.1\n0.7\n", 1024, {{0, "0.1"}, {0, "0.7"}, {-1, ""}}},
      {"mixed line ends", "a\r\nb\nc\r\n", 1024, {{0, "a"}, {0, "b"}, {0, "c"}, {-1, ""}}},
      {"empty lines", "\r\n\n", 1024, {{0, ""}, {0, ""}, {-1, ""}}},
      {"lone CR is a character", "a\rb\n", 1024, {{0, "a\rb"}, {-1, ""}}},
      {"only the last CR belongs to the end", "a\r\r\n", 1024, {{0, "a\r"}}},
      {"CR at the very start", "\r\r\n", 1024, {{0, "\r"}}},
      {"no input at all", "", 1024, {{-1, ""}, {-1, ""}}},
      {"input ends inside a line", "1 2", 1024, {{3023, ""}, {-1, ""}}},
      {"input ends after a CR", "1\r", 1024, {{3023, ""}}},
      {"input ends after a full line", "7\r\n8", 1024, {{0, "7"}, {3023, ""}}},
      {"Ctrl-Z first on a line", "\x1a\r\n5\r\n", 1024, {{-1, ""}, {-1, ""}}},
      {"Ctrl-Z after a line", "5\r\n\x1a", 1024, {{0, "5"}, {-1, ""}}},
      {"Ctrl-Z later in a line is a character", "5\x1a\r\n", 1024, {{0, "5\x1a"}}},
      {"Ctrl-Z after blanks is a character", " \x1a\n", 1024, {{0, " \x1a"}}},
  };
  return cases;
}

TEST(DescriptorLineSource, LineEndsAndEndOfInput) { expectRecords(lineEndCases()); }

TEST(DescriptorLineSource, BytesArrivingOneByOne) {
  // As from a slow writer: every read(2) gets a single byte.
  expectRecords(lineEndCases(), 1);
}

TEST(DescriptorLineSource, MaximumRecordLength) {
  expectRecords({
      {"exactly the maximum", "abcd\n", 4, {{0, "abcd"}, {-1, ""}}},
      {"exactly the maximum before CR LF", "abcd\r\n", 4, {{0, "abcd"}, {-1, ""}}},
      {"one more than the maximum", "abcde\nok\n", 4, {{3024, ""}, {0, "ok"}, {-1, ""}}},
      {"one more before CR LF", "abcde\r\nok\r\n", 4, {{3024, ""}, {0, "ok"}}},
      {"a CR that is not the terminator", "abcd\rx\nok\n", 4, {{3024, ""}, {0, "ok"}}},
      {"a kept CR makes it too long", "abcd\r\r\n", 4, {{3024, ""}, {-1, ""}}},
      {"too long and never ended", "abcdefgh", 4, {{3024, ""}, {3023, ""}, {-1, ""}}},
      {"record length one", "a\r\nbc\n", 1, {{0, "a"}, {3024, ""}, {-1, ""}}},
  });
  expectRecords({{"one by one", "abcde\nabcd\r\n", 4, {{3024, ""}, {0, "abcd"}}}}, 1);
}

TEST(DescriptorLineSource, LongestRecordLength) {
  const std::string longest(65527, 'x');
  expectRecords({
      {"65527 characters", longest + "\r\n", 65527, {{0, longest}, {-1, ""}}},
      {"65528 characters", longest + "y\r\nz\r\n", 65527, {{3024, ""}, {0, "z"}}},
      {"1024 by default", std::string(1024, 'x') + "\n" + std::string(1025, 'x') + "\n", 1024,
       {{0, std::string(1024, 'x')}, {3024, ""}, {-1, ""}}},
  });
}

TEST(DescriptorLineSource, DefaultLimitIs1024) {
  FedPipe pipe(std::string(1024, 'x') + "\n" + std::string(1025, 'x') + "\n");
  DescriptorLineSource source(pipe.fd());
  std::string line;
  EXPECT_EQ(source.nextLine(line), 0);
  EXPECT_EQ(line.size(), 1024u);
  EXPECT_EQ(source.nextLine(line), 3024);
}

TEST(DescriptorLineSource, NewLimitAppliesToTheNextRecord) {
  FedPipe pipe("abcdef\nabcdef\n");
  DescriptorLineSource source(pipe.fd(), 6);
  std::string line;
  EXPECT_EQ(source.nextLine(line), 0);
  source.setMaxRecordLength(5);
  EXPECT_EQ(source.nextLine(line), 3024);
}

TEST(DescriptorLineSource, MegabyteLineIsRefusedBeforeItHasArrived) {
  constexpr std::size_t MEGABYTE = 1 << 20;
  FedPipe pipe(std::string(MEGABYTE, 'x') + "\r\nnext\r\n");
  DescriptorLineSource source(pipe.fd(), 80);
  std::string line;
  ASSERT_EQ(source.nextLine(line), 3024);
  // Nobody drains the pipe while the reader holds its answer, so the writer
  // is stuck far short of the megabyte unless the reader took it all in.
  EXPECT_LT(pipe.written(), MEGABYTE / 4);
  EXPECT_LE(line.capacity(), 4096u + 81u);
  // The rest of the long line is passed over, not stored.
  ASSERT_EQ(source.nextLine(line), 0);
  EXPECT_EQ(line, "next");
  EXPECT_LE(line.capacity(), 4096u + 81u);
  EXPECT_EQ(source.nextLine(line), -1);
}

TEST(DescriptorLineSource, ReadErrorIsEndOfInput) {
  DescriptorLineSource source(-1);
  std::string line;
  EXPECT_EQ(source.nextLine(line), -1);
}

std::atomic<int> signalsTaken{0};
extern "C" void countSignal(int) { signalsTaken.fetch_add(1); }

// Whether the thread `tid` of this process is blocked in the system call
// `number`: the first field of its syscall file, "running" otherwise.
bool blockedIn(pid_t tid, long number) {
  std::FILE* f = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/syscall").c_str(), "r");
  if (f == nullptr) return false;
  long current = -1;
  const bool known = std::fscanf(f, "%ld", &current) == 1;
  std::fclose(f);
  return known && current == number;
}

TEST(DescriptorLineSource, InterruptedReadIsRetried) {
  struct sigaction action {};
  action.sa_handler = countSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: read(2) fails with EINTR
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  signalsTaken = 0;

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pthread_t reader = ::pthread_self();
  const pid_t readerTid = static_cast<pid_t>(::syscall(SYS_gettid));
  std::thread sender([&] {
    // The signal goes only to a reader blocked in read(2), so that read is
    // the one it interrupts: the sender waits for that state, then for the
    // handler's count, and the answer follows, so only a retried read can
    // return it.  Nothing here waits for a time.
    while (!blockedIn(readerTid, SYS_read)) std::this_thread::yield();
    ::pthread_kill(reader, SIGUSR1);
    while (signalsTaken.load() == 0) std::this_thread::yield();
    const char text[] = "3\r\n";
    EXPECT_EQ(::write(fds[1], text, 3), 3);
    ::close(fds[1]);
  });
  DescriptorLineSource source(fds[0]);
  std::string line;
  const int result = source.nextLine(line);
  sender.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(signalsTaken.load(), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(line, "3");
}

}  // namespace
}  // namespace niwelak
