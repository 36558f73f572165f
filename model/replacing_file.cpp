// What both systems' ReplacingFile share (replacing_file_posix.cpp, replacing_file_windows.cpp).
#include "model/replacing_file.h"

namespace orvu {

ReplacingFile::~ReplacingFile() { Discard(); }

void WriteFileReplacing(const std::string& path, const std::string& bytes) {
  ReplacingFile file;
  file.Open(path);
  file.Commit(bytes);
}

}  // namespace orvu
