// File-system paths as the program holds them: the system's own string,
// which each platform names in its native_path_type.h (UTF-16 on Windows,
// bytes on Linux). std::filesystem::path would do, but on Windows it brings
// the locale machinery and the iostreams into the statically linked
// program; the few operations the program needs are here (and in
// file_system.h).
#pragma once

#include <string>
#include <string_view>

// NativePath, from the platform's include folder.
#include "native_path_type.h"

namespace veskor {

// Defined by the platform (with the path syntax, base/path_syntax.h).
// UTF-8 text as a path (on Windows, ill-formed UTF-8 as U+FFFD).
NativePath native_path(std::string_view utf8);
// A path as UTF-8 text for messages and command lines (on Windows, an
// unpaired surrogate as U+FFFD; on Linux, the bytes as they are).
std::string native_path_utf8(const NativePath& path);
// Linux: from "/"; Windows: from a drive's root ("C:\") or from a share
// ("\\server\share"), as Windows reads them (GCC's std::filesystem reads
// no share name and takes a share for a relative path).
bool is_absolute_path(const NativePath& path);

// `folder`, then `name` (a relative path), with one separator between.
NativePath join_path(const NativePath& folder, const NativePath& name);
// What holds the last component: "C:\a" for "C:\a\b", "/" for "/a", ""
// for "a".
NativePath parent_path(const NativePath& path);

}  // namespace veskor
