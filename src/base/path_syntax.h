// How the system spells a path, rule by rule: the platform's answers
// (platform/<os>/base/path_syntax.cpp), on which native_path.cpp builds
// what is the same everywhere.
#pragma once

#include <cstddef>

#include "base/native_path.h"

namespace veskor {

using NativePathChar = NativePath::value_type;

// What join_path puts between a folder and a name.
NativePathChar preferred_path_separator();
bool is_path_separator(NativePathChar c);
// What comes before the root directory: "C:" or "\\server" on Windows,
// nothing on Linux.
std::size_t root_name_length(const NativePath& path);

}  // namespace veskor
