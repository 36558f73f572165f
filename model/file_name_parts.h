// The parts of a path as the system separates them: "/" on POSIX, "/" or "\" on Windows.
#pragma once
#include <cstddef>
#include <string>

namespace orvu {

// The folder of path ("." for a bare name).
std::string DirectoryOf(const std::string& path);
// The name after the last separator.
std::string BaseOf(const std::string& path);
bool EndsWithSeparator(const std::string& path);
// At most max bytes of a name, cut where no UTF-8 character is split.
std::string NameHead(const std::string& name, size_t max);

}  // namespace orvu
