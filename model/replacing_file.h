// Writing a file such as a report so that it is whole or, where at all possible, untouched.
//
// The bytes go to a temporary file beside the target, which is renamed over the target only
// once every write, the flush to disk and the close succeeded: a failure leaves neither a
// truncated file nor a damaged older one. The temporary file exists only while Commit runs, so
// a program stopped between Open and Commit leaves nothing behind; its name is never longer
// than the system allows a name to be, however long the target's.
//
// Two targets are written in place instead:
// - an existing, writable regular file in a folder that forbids creating files (a shared folder
//   with a prepared file): there is no room for a temporary file, but the target takes the
//   bytes as a plain create-or-truncate would;
// - an existing target that is no regular file (a device, a pipe): renaming over it would
//   replace the device node or pipe with a plain file.
// Written in place, a target is touched only by Commit; a failure there may leave it damaged,
// and is reported like any other.
//
// A symbolic link stays a link: the file it points to is replaced, or created where the link
// points to no file yet (as a shell's ">" would). A file the user may not write is not replaced
// either, as it could not be truncated.
//
// Every failure raises std::system_error with the errno of the failing call, so that callers
// can tell a missing folder from a full disk; its what() reads "cannot write PATH: reason".
#pragma once
#include <sys/types.h>

#include <string>

namespace orvu {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // without a Commit: removes the temporary file, leaves the target as it was
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes ready to write path, failing now where Commit would fail for want of a place: makes
  // sure a temporary file can be created beside the target (creating and removing one), or
  // opens the target for writing in place without changing it yet.
  void Open(const std::string& path);
  // Writes all of bytes, flushes them to disk and puts them in place.
  void Commit(const std::string& bytes);

  bool WritesInPlace() const { return fd_ >= 0 && !replaces_; }

 private:
  void Discard();
  [[noreturn]] void Fail(int error);
  // Creates a temporary file beside target_ (fd_, temp_); the errno when none can be.
  int CreateTemporary();

  std::string path_;    // as the caller named it, for messages
  std::string target_;  // the file replaced: path_, or the file a link points to
  std::string temp_;    // the temporary file, while Commit writes it
  int fd_ = -1;         // the target opened for writing in place, or the temporary file
  bool replaces_ = false;  // Open found a place for the temporary file: Commit renames
  bool exists_ = false;    // the target existed at Open
  mode_t mode_ = 0;        // its permissions, which the replacing file takes
  bool regular_ = true;    // the file written is a regular file (flushed, cut to length)
};

// Open and Commit in one.
void WriteFileReplacing(const std::string& path, const std::string& bytes);

}  // namespace orvu
