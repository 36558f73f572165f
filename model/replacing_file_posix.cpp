#include "model/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include "model/file_name_parts.h"

namespace orvu {
namespace {

constexpr int kNameAttempts = 100;

constexpr int kMaxLinkHops = 40;  // as the kernel follows, before ELOOP
// The longest part of the target's name a temporary name repeats: with ".", ".tmp-", the
// process number and the attempt, it stays below the 255 bytes a name may have.
constexpr size_t kMaxRepeatedName = 200;

// The file path names through any symbolic links: one that exists, or the missing file the
// last link points to, which writing creates. path itself when it is no link. Sets errno to
// ELOOP and returns nothing for a chain of links without end.
std::optional<std::string> FollowedLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = readlink(current.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<size_t>(n) >= text.size()) return current;
    const std::string link(text.data(), static_cast<size_t>(n));
    current = link.front() == '/' ? link : DirectoryOf(current) + "/" + link;
  }
  errno = ELOOP;
  return std::nullopt;
}

// The target opened for writing without truncating it, or -1 with errno set. Opened without
// waiting, so that a pipe nobody reads fails (ENXIO) instead of hanging; the writes then wait.
int OpenInPlace(const std::string& target) {
  const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

void ReplacingFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  replaces_ = false;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

void ReplacingFile::Fail(int error) {
  Discard();
  throw std::system_error(error, std::generic_category(), "cannot write " + path_);
}

int ReplacingFile::CreateTemporary() {
  const std::string stem = DirectoryOf(target_) + "/." + NameHead(BaseOf(target_), kMaxRepeatedName) +
                           ".tmp-" + std::to_string(getpid()) + "-";
  int error = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
    const std::string candidate = stem + std::to_string(attempt);
    // 0666 under the umask: the mode a plainly created file would get.
    fd_ = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temp_ = candidate;
      // A replaced file keeps the permissions its owner gave it.
      if (exists_) fchmod(fd_, mode_);
      return 0;
    }
    error = errno;
  }
  return error;
}

void ReplacingFile::Open(const std::string& path) {
  Discard();
  path_ = path;
  target_ = path;
  replaces_ = false;
  exists_ = false;
  regular_ = true;
  if (path.empty()) Fail(ENOENT);
  if (path.back() == '/') Fail(EISDIR);
  const std::optional<std::string> followed = FollowedLinks(path);
  if (!followed) Fail(errno);
  target_ = *followed;

  struct stat existing {};
  exists_ = stat(target_.c_str(), &existing) == 0;
  mode_ = existing.st_mode & 07777;
  if (exists_ && S_ISDIR(existing.st_mode)) Fail(EISDIR);
  if (exists_ && !S_ISREG(existing.st_mode)) {
    regular_ = false;
    fd_ = OpenInPlace(target_);
    if (fd_ < 0) Fail(errno);
    return;
  }
  // A file its owner made read-only is not replaced behind their back: truncating it would
  // fail too.
  if (exists_ && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);

  // Tried now and removed again: the temporary file is made only when the bytes are ready.
  const int createError = CreateTemporary();
  if (createError == 0) {
    close(fd_);
    fd_ = -1;
    unlink(temp_.c_str());
    temp_.clear();
    replaces_ = true;
    return;
  }
  // The folder refuses a new file; the file already there may still take the bytes.
  if (exists_ && (createError == EACCES || createError == EPERM)) {
    fd_ = OpenInPlace(target_);
    if (fd_ >= 0) return;
  }
  Fail(createError);
}

void ReplacingFile::Commit(const std::string& bytes) {
  if (replaces_) {
    if (const int error = CreateTemporary(); error != 0) Fail(error);
  }
  if (fd_ < 0) Fail(EBADF);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(errno);
    if (n == 0) Fail(EIO);
    done += static_cast<size_t>(n);
  }
  if (regular_) {
    // Written in place, an older and longer file leaves its tail behind the new bytes.
    if (!replaces_ && ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) Fail(errno);
    // The file must survive a power cut right after the rename: data first, then the name.
    if (fsync(fd_) != 0) Fail(errno);
  }
  const int closed = close(fd_);
  const int closeError = errno;
  fd_ = -1;
  if (closed != 0) Fail(closeError);
  replaces_ = false;
  if (temp_.empty()) return;
  if (rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
  temp_.clear();
}

}  // namespace orvu
