// ReplacingFile on Windows: the temporary file beside the target is moved over it with
// MoveFileEx, which replaces an existing file in one step. Windows has no symbolic links a
// report would be written through, nor a umask: a replaced file keeps only its read-only mark,
// which refuses the write as on POSIX.
#include <windows.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "model/file_name_parts.h"
#include "model/open_flags.h"
#include "model/replacing_file.h"

namespace orvu {
namespace {

// CreateTemporary tries at most this many numbered names before it gives up with EEXIST.
constexpr int kNameAttempts = 100;
// Passed to NameHead as the limit on how much of the target's base name goes into the temporary
// name.
constexpr size_t kMaxRepeatedName = 200;

// The errno of the same meaning as a failed Windows call's GetLastError().
int ErrnoOfLastError() {
  // Read this only straight after the failing Windows call, because later calls may overwrite it.
  // Any code not listed here becomes EIO.
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return EIO;
  }
}

// Opens the target without create or truncate flags, so its old bytes stay until Commit writes
// over them and, for a regular file, cuts the rest.
int OpenInPlace(const std::string& target) {
  return _open(target.c_str(), _O_WRONLY | kOpenPrivate);
}

}  // namespace

// Each step is guarded or resets its own state (fd_ -1, temp_ empty), so a second call does
// nothing.
void ReplacingFile::Discard() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  replaces_ = false;
  if (!temp_.empty()) _unlink(temp_.c_str());
  temp_.clear();
}

// Discard runs before the throw, so the exception leaves no open descriptor and no stray temporary
// file.
void ReplacingFile::Fail(int error) {
  Discard();
  throw std::system_error(error, std::generic_category(), "cannot write " + path_);
}

// Makes names such as ".tmp-412-0", then ".tmp-412-1" for process 412. With _O_EXCL an existing
// name fails with EEXIST and the next number is tried. Any other error stops the loop and is
// returned. On success fd_ and temp_ hold the new file.
int ReplacingFile::CreateTemporary() {
  const std::string stem = DirectoryOf(target_) + "/." +
                           NameHead(BaseOf(target_), kMaxRepeatedName) + ".tmp-" +
                           std::to_string(_getpid()) + "-";
  int error = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
    const std::string candidate = stem + std::to_string(attempt);
    fd_ = _open(candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | kOpenPrivate,
                _S_IREAD | _S_IWRITE);
    if (fd_ >= 0) {
      temp_ = candidate;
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
  if (EndsWithSeparator(path)) Fail(EISDIR);

  struct _stat64 existing {};
  // If the stat fails, `existing` stays zero-filled, so mode_ becomes 0.
  exists_ = _stat64(target_.c_str(), &existing) == 0;
  mode_ = existing.st_mode;
  if (exists_ && (existing.st_mode & _S_IFDIR)) Fail(EISDIR);
  // A target that is neither a directory nor a regular file is written in place, because a rename
  // would replace the object itself. regular_ false makes Commit skip truncation and flushing.
  if (exists_ && !(existing.st_mode & _S_IFREG)) {
    regular_ = false;
    fd_ = OpenInPlace(target_);
    if (fd_ < 0) Fail(errno);
    return;
  }
  // Mode 2 asks for write access. A read-only target fails here, before any temporary file is
  // created.
  if (exists_ && _access(target_.c_str(), 2) != 0) Fail(errno);

  // This trial file proves the directory accepts new files. It is deleted at once and made again
  // in Commit, so an Open that is never committed leaves nothing behind.
  const int createError = CreateTemporary();
  if (createError == 0) {
    _close(fd_);
    fd_ = -1;
    _unlink(temp_.c_str());
    temp_.clear();
    replaces_ = true;
    return;
  }
  // If the directory refuses new files but the target exists, writing falls back to in place and
  // replaces_ stays false.
  if (exists_ && createError == EACCES) {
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
    // _write takes an unsigned count and returns an int, so chunks are capped at 2^30 bytes. A 3
    // GiB report therefore needs at least three calls.
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 30));
    const int n = _write(fd_, bytes.data() + done, chunk);
    if (n < 0) Fail(errno);
    // A write of zero bytes with data still pending would loop forever, so it is treated as an I/O
    // error.
    if (n == 0) Fail(EIO);
    done += static_cast<size_t>(n);
  }
  if (regular_) {
    // Only an in-place write over existing content needs cutting to the new length. _commit
    // flushes the data to disk before the close and the move.
    if (!replaces_ && _chsize_s(fd_, static_cast<long long>(bytes.size())) != 0) Fail(errno);
    if (_commit(fd_) != 0) Fail(errno);
  }
  const int closed = _close(fd_);
  // errno is saved at once, before any other call can change it.
  const int closeError = errno;
  fd_ = -1;
  if (closed != 0) Fail(closeError);
  replaces_ = false;
  if (temp_.empty()) return;
  // On failure Fail deletes the temporary file and the target keeps its old content.
  // MOVEFILE_WRITE_THROUGH returns only once the move is flushed.
  if (!MoveFileExA(temp_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail(ErrnoOfLastError());
  temp_.clear();
}

}  // namespace orvu
