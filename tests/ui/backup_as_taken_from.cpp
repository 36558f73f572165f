/*
 * Reads the backup file at path, finds the entry of its own controller and gives that controller a
 * new serial: the low 16 bits of its identifier are replaced in the device list, in every passage
 * binding that names it, and in the file's controller identifier, and then the file is written
 * back to the same path. A file with no own entry throws before anything is written.
 */
#include "tests/ui/backup_as_taken_from.h"

#include <stdexcept>

#include "backup/backup_io.h"

namespace orvu::test {

void RewriteAsTakenFrom(const std::string& path, unsigned serial) {
  Backup file = ReadBackupFile(path);
  const BackupDevice* ownEntry = OwnEntry(file);
  if (!ownEntry) throw std::runtime_error(path + " holds no entry of its own controller");
  const uint32_t own = ownEntry->id;
  // Keeps the high 16 bits and puts serial in the low 16; for example 0x00AB04B1 (serial 1201)
  // with serial 1209 (0x04B9) becomes 0x00AB04B9.
  const auto renamed = [serial](uint32_t id) { return (id & ~0xFFFFu) | serial; };
  for (BackupDevice& dev : file.devices)
    if (dev.id == own) dev.id = renamed(own);
  for (BackupPassage& passage : file.passages)
    for (BackupRef& ref : passage.slots)
      if (ref.kind == BackupRef::Kind::kDevice && ref.id == own) ref.id = renamed(own);
  // The file's controller identifier is renamed by the same rule, whether or not it equals the own
  // entry's identifier.
  file.controllerId = renamed(file.controllerId);
  WriteBackupFile(path, file);
}

}  // namespace orvu::test
