/*
 * Splits paths at the system's separators and shortens names without splitting a UTF-8 character.
 */
#include "model/file_name_parts.h"

namespace orvu {
namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  // "/a" gives "/" rather than an empty folder, and "a/b" gives "a".
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && std::string(kSeparators).find(path.back()) != std::string::npos;
}

std::string NameHead(const std::string& name, size_t max) {
  if (name.size() <= max) return name;
  // Steps back over continuation bytes: for "zaż" (4 bytes) with max 3, byte 3 continues ż, so the
  // cut is 2, giving "za".
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

}  // namespace orvu
