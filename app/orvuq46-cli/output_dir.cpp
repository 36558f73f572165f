#include "app/orvuq46-cli/output_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace orvu {

std::string PrepareOutputDir(const std::string& dir) {
  std::error_code error;
  // Named as UTF-8, which Windows would otherwise read in the C library's own code page.
  std::filesystem::create_directories(std::u8string(dir.begin(), dir.end()), error);
  // A path that exists as something else is reported below as "Not a directory".
  if (error && error != std::errc::file_exists && error != std::errc::not_a_directory) return error.message();
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  // Write permission is each file's own question: a folder that forbids new files may still hold
  // writable files of the names written, which are then overwritten in place.
#ifndef _WIN32  // Windows knows no permission to enter a folder apart from reading it
  if (access(dir.c_str(), X_OK) != 0) return std::strerror(errno);
#endif
  return {};
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace orvu
