#include "app/orvuq46-cli/backup_files.h"

#include <cstring>

#include "app/orvuq46-cli/cli.h"
#include "backup/backup_file.h"
#include "backup/backup_io.h"

namespace orvu {
namespace {

// The reason after "cannot read PATH": the system's words, but for a path that leads to no
// file, where they would say "Invalid argument".
std::string ReadFailureReason(const BackupReadError& e) {
  if (e.step == BackupReadError::Step::kNotAFile) return ": not a file";
  return std::string(": ") + std::strerror(e.code().value());
}

}  // namespace

std::optional<Backup> LoadBackup(const std::string& path, std::ostream& err, int& status) {
  try {
    return ReadBackupFile(path);
  } catch (const BackupReadError& e) {
    err << "orvuq46-cli: cannot read " << path << ReadFailureReason(e) << '\n';
    status = kExitFile;
  } catch (const BackupFileError& e) {
    err << "orvuq46-cli: " << path << " is refused: " << e.what() << '\n';
    status = kExitRefused;
  }
  return std::nullopt;
}

}  // namespace orvu
