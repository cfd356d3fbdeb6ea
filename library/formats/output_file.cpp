#include "library/formats/output_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace niwelak::generate {
namespace {

constexpr int MAX_LINKS = 40;         // as the kernel allows in one path
constexpr std::size_t MAX_NAME = 255;  // one path component
const std::string TEMPORARY_SUFFIX = ".tmp-XXXXXX";

// The descriptor that a name stands for, or -1.  These names are links the
// kernel resolves to an open file: writing to the descriptor itself keeps
// its position and mode (a file opened for appending, say), where
// replacing the file behind it would lose what it held.
int descriptorNamed(const std::string& path) {
  if (path.empty() || path == "-" || path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
      const std::string digits = path.substr(prefix.size());
      if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
      return std::atoi(digits.c_str());
    }
  }
  return -1;
}

bool readLink(const std::string& path, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

struct Resolved {
  std::string path;  // the final target
  bool exists = false;
  struct stat status {};
  bool kernelLink = false;  // reached through a link of /proc, opened as it is
  int error = 0;            // errno of a path that cannot be followed
};

// Follows `path` through its symbolic links to the file they end at, which
// need not exist.
Resolved resolve(const std::string& path) {
  Resolved r;
  r.path = path;
  for (int links = 0;; ++links) {
    if (lstat(r.path.c_str(), &r.status) != 0) {
      if (errno != ENOENT) r.error = errno;
      return r;
    }
    if (!S_ISLNK(r.status.st_mode)) {
      r.exists = true;
      return r;
    }
    // The links of /proc name open files and pipes rather than paths.
    if (r.path.compare(0, 6, "/proc/") == 0) {
      r.kernelLink = true;
      if (stat(r.path.c_str(), &r.status) != 0) {
        r.error = errno;
      }
      r.exists = r.error == 0;
      return r;
    }
    if (links == MAX_LINKS) {
      r.error = ELOOP;
      return r;
    }
    std::string target;
    if (!readLink(r.path, target)) {
      r.error = errno;
      return r;
    }
    if (target.empty()) {
      r.error = ENOENT;
      return r;
    }
    // A relative target starts from the link's own directory.
    if (target[0] != '/') {
      const std::size_t slash = r.path.rfind('/');
      if (slash != std::string::npos) target = r.path.substr(0, slash + 1) + target;
    }
    r.path = target;
  }
}

int connectedSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// What stands at a path, for a message that refuses it.
const char* kindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

// "1234567 bytes (1.2 MB)".
std::string byteCount(std::uint64_t bytes) {
  static constexpr const char* UNITS[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  std::string text = std::to_string(bytes) + " bytes";
  if (bytes < 1000) return text;
  double scaled = static_cast<double>(bytes);
  int unit = -1;
  while (scaled >= 1000.0 && unit < 5) {
    scaled /= 1000.0;
    ++unit;
  }
  char shown[32];
  std::snprintf(shown, sizeof shown, " (%.1f %s)", scaled, UNITS[unit]);
  return text + shown;
}

// The directory that holds `path`, as a path that can be opened.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is durable only once the directory that holds the new name
// is on the disk.  A file system that cannot sync a directory (EINVAL,
// EROFS) has nothing to be waited for.
int syncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  close(fd);
  return error;
}

unsigned newFilePermissions() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

OutputFile::OutputFile(const std::string& path, Target target) : path_(path), target_(path) {
  const bool regularOnly = target == Target::RegularFile;
  if (const int fd = descriptorNamed(path); fd >= 0) {
    if (regularOnly) {
      error_ = "cannot write " + shownPath() + ": it names an open descriptor, not a regular file";
      return;
    }
    openDescriptor(fd);
    return;
  }
  const Resolved r = resolve(path);
  target_ = r.path;
  if (r.error != 0) {
    errno = r.error;
    fail("cannot write", path_);
    return;
  }
  existed_ = r.exists;
  if (regularOnly && r.exists && (r.kernelLink || !S_ISREG(r.status.st_mode))) {
    // Refused before it is opened: opening a FIFO waits for its reader.
    const std::string link = target_ != path_ ? " (a link to " + target_ + ")" : "";
    error_ = "cannot write " + path_ + link + ": it is " + kindOfFile(r.status.st_mode) +
             (S_ISDIR(r.status.st_mode) ? "" : ", not a regular file");
    return;
  }
  if (r.exists && S_ISDIR(r.status.st_mode)) {
    errno = EISDIR;
    fail("cannot write", path_);
  } else if (r.kernelLink) {
    openDirect(target_, false, true);
  } else if (!r.exists) {
    openReplacement(target_, false, newFilePermissions());
  } else if (S_ISREG(r.status.st_mode)) {
    // Replacing needs only the directory's permission; the file's own
    // says whether the user means it to be overwritten.
    if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      fail("cannot write", path_);
      return;
    }
    openReplacement(target_, true, static_cast<unsigned>(r.status.st_mode) & 0777u);
  } else {
    openDirect(target_, S_ISSOCK(r.status.st_mode), false);
  }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::fail(const std::string& what, const std::string& path) {
  const std::string link = path == path_ && target_ != path_ ? " (a link to " + target_ + ")" : "";
  error_ = what + " " + (path == path_ ? shownPath() : path) + link + ": " + std::strerror(errno);
}

std::string OutputFile::shownPath() const { return path_.empty() || path_ == "-" ? "standard output" : path_; }

std::string OutputFile::reserve(std::uint64_t bytes, SizeKind kind) {
  if (kind_ != Kind::Replaced || stream_ == nullptr) return {};
  // The temporary file is on the target's file system and still empty;
  // an existing target keeps its blocks until the rename, so they do not
  // count as free.  Root may use the reserved blocks, but the others may
  // not, and f_bavail is what they have: the tighter figure is the safe one.
  struct statvfs fs {};
  if (fstatvfs(fileno(stream_), &fs) != 0) return {};
  const std::uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  const std::uint64_t available = static_cast<std::uint64_t>(fs.f_bavail) * unit;
  if (bytes <= available) return {};
  error_ = "not enough room for " + shownPath() + ": the output takes " +
           (kind == SizeKind::AtLeast ? "at least " : kind == SizeKind::About ? "about " : "") +
           byteCount(bytes) + ", and the file system of " + directoryOf(target_) + " has " + byteCount(available) +
           " free";
  discard();
  return error_;
}

void OutputFile::openDescriptor(int fd) {
  kind_ = Kind::Descriptor;
  if (fd == 1) {
    stream_ = stdout;
    return;
  }
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) {
    fail("cannot write", path_);
    return;
  }
  stream_ = fdopen(copy, "wb");
  if (stream_ == nullptr) {
    fail("cannot write", path_);
    close(copy);
  }
}

void OutputFile::openReplacement(const std::string& target, bool exists, unsigned permissions) {
  kind_ = Kind::Replaced;
  // Beside the target, so that the rename stays within one file system.
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.size() + TEMPORARY_SUFFIX.size() > MAX_NAME) name.resize(MAX_NAME - TEMPORARY_SUFFIX.size());
  const int fd = temporary_.create(directory + name + TEMPORARY_SUFFIX);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      fail("cannot write", path_);
    } else {
      fail("cannot create a temporary file beside", exists ? target : path_);
    }
    return;
  }
  fchmod(fd, static_cast<mode_t>(permissions));
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    fail("cannot write", temporary_.path());
    close(fd);
    temporary_.remove();
    return;
  }
  std::setvbuf(stream_, nullptr, _IOFBF, 1 << 20);
}

void OutputFile::openDirect(const std::string& target, bool socket, bool truncate) {
  kind_ = Kind::Direct;
  // A FIFO blocks here until its reader opens it, as with a redirection.
  int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
  if (fd < 0 && errno == ENXIO && socket) {
    fd = connectedSocket(target);
  }
  if (fd < 0) {
    fail("cannot write", path_);
    return;
  }
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    fail("cannot write", path_);
    close(fd);
    return;
  }
  std::setvbuf(stream_, nullptr, _IOFBF, 1 << 20);
}

void OutputFile::discard() {
  if (stream_ == stdout) {
    std::fflush(stdout);
  } else if (stream_ != nullptr) {
    std::fclose(stream_);
  }
  stream_ = nullptr;
  temporary_.remove();
}

std::string OutputFile::commit() {
  if (stream_ == nullptr) {
    return error_.empty() ? "cannot write " + path_ : error_;
  }
  errno = 0;
  const bool flushed = std::fflush(stream_) == 0;
  int error = errno;
  bool written = flushed && !std::ferror(stream_);
  // On the disk before it takes the name: a crash after the rename must
  // not leave the name with a file of holes or of nothing.
  if (written && kind_ == Kind::Replaced && fsync(fileno(stream_)) != 0) {
    error = errno;
    written = false;
  }
  bool closed = true;
  if (stream_ != stdout) {
    closed = std::fclose(stream_) == 0;
    if (written && !closed) error = errno;
  }
  stream_ = nullptr;
  if (!written || !closed) {
    temporary_.remove();
    errno = error != 0 ? error : EIO;
    fail("cannot write", path_);
    return error_;
  }
  if (kind_ == Kind::Replaced && !temporary_.renameTo(target_)) {
    fail("cannot rename the finished output onto", target_);
    temporary_.remove();
    return error_;
  }
  if (kind_ == Kind::Replaced) {
    if (const int synced = syncDirectory(directoryOf(target_)); synced != 0) {
      renamed_ = true;
      errno = synced;
      fail("cannot sync the directory that holds", target_);
      return error_;
    }
  }
  return {};
}

std::string OutputFile::unfinishedNote() const {
  switch (kind_) {
    case Kind::Replaced:
      if (renamed_) return path_ + " holds the whole output, but a crash of the system may yet undo that";
      return existed_ ? path_ + " is left as it was" : "nothing was written to " + path_;
    case Kind::Direct:
      return "what reached " + path_ + " is incomplete";
    case Kind::Descriptor:
      break;
  }
  return "what reached " + shownPath() + " is incomplete";
}

}  // namespace niwelak::generate
