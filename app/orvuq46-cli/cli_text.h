// The system's texts are Windows-1250; the terminal gets UTF-8. Everything printed passes here.
#pragma once
#include <ostream>
#include <string>
#include <string_view>

#include "comm/cp1250.h"

namespace orvu {

inline void Put(std::ostream& out, const std::string& cp1250) { out << Utf8FromCp1250(cp1250); }
inline std::string Utf8(const std::string& cp1250) { return Utf8FromCp1250(cp1250); }

// A text from a file (UTF-8) as one line the terminal shows and does not obey: control characters
// (C0, DEL and C1, which a terminal may take for escape sequences or line ends) written as \xNN
// or \u00NN.
std::string Printable(std::string_view utf8);

}  // namespace orvu
