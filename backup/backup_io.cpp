/*
 * Moves backups between memory and disk. Reading looks the path up first and refuses anything but
 * a regular file, or anything above kMaxBackupFileBytes. It then reads the file in chunks under
 * the same cap and hands the bytes to ParseBackupFile, so system-call failures surface as
 * BackupReadError and size or content failures as BackupFileError. Writing renders BackupFileText
 * and hands it to WriteFileReplacing. BackupNow builds a record from a controller just read,
 * stamped with the current local time.
 */
#include "backup/backup_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "backup/backup_file.h"
#include "model/local_time.h"
#include "model/open_flags.h"
#include "model/replacing_file.h"

namespace orvu {
namespace {

std::string NowText() { return LocalTimeWithOffset(std::time(nullptr)); }

// The file's bytes. Looked up before it is opened, so that a pipe is refused rather than waited
// on.
std::string ReadBytes(const std::string& path) {
  using Step = BackupReadError::Step;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw BackupReadError(errno, Step::kLookUp, path);
  // A directory is reported as EISDIR; any other kind that is not a regular file, such as a pipe,
  // as EINVAL.
  if (!S_ISREG(st.st_mode))
    throw BackupReadError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, Step::kNotAFile, path);
  if (static_cast<uintmax_t>(st.st_size) > kMaxBackupFileBytes)
    throw TooLargeForABackup(static_cast<size_t>(st.st_size));
  const int fd = open(path.c_str(), O_RDONLY | kOpenPrivate);
  if (fd < 0) throw BackupReadError(errno, Step::kRead, path);
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved first, because close may change it.
      const int error = errno;
      close(fd);
      throw BackupReadError(error, Step::kRead, path);
    }
    // A file that grew since it was looked up is refused as one that was that large.
    if (bytes.size() + static_cast<size_t>(n) > kMaxBackupFileBytes) {
      close(fd);
      throw TooLargeForABackup(bytes.size() + static_cast<size_t>(n));
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

}  // namespace

BackupReadError::BackupReadError(int error, Step step, const std::string& path)
    : std::system_error(error, std::generic_category(), "cannot read " + path),
      step(step),
      path(path) {}

// The controller's identity, address and mode come from the search result dev, the contents from
// cfg.
Backup BackupNow(const UdpDev& dev, const CtrlConfig& cfg) {
  return BackupOf(cfg, dev.id, dev.IpText(), ModeOf(dev.mode), NowText());
}

Backup ReadBackupFile(const std::string& path) { return ParseBackupFile(ReadBytes(path)); }

void WriteBackupFile(const std::string& path, const Backup& backup) {
  WriteFileReplacing(path, BackupFileText(backup));
}

}  // namespace orvu
