// Flags for open() that mean the same on both systems: the descriptor is not inherited by a
// child process, and the bytes are read and written as they are (Windows would otherwise
// translate line ends).
#pragma once
#include <fcntl.h>

namespace orvu {

#ifdef _WIN32
inline constexpr int kOpenPrivate = O_BINARY | O_NOINHERIT;
#else
inline constexpr int kOpenPrivate = O_CLOEXEC;
#endif

}  // namespace orvu
