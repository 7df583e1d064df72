/*
 * Supplies the Windows rules for native paths: conversion to and from UTF-8, both slashes as
 * separators, and the drive or server name in front.
 */
#include "base/path_syntax.h"

#include "base/ascii.h"
#include "platform/windows/base/wide_text.h"

namespace veskor {

NativePath native_path(std::string_view utf8) { return to_wide(utf8); }
std::string native_path_utf8(const NativePath& path) { return from_wide(path); }

NativePathChar preferred_path_separator() { return L'\\'; }
bool is_path_separator(NativePathChar c) { return c == L'\\' || c == L'/'; }

// "C:" or "\\server"; the root directory, if any, follows.
std::size_t root_name_length(const NativePath& path) {
  if (path.size() >= 2 && path[1] == L':' && is_ascii_alpha(path[0])) return 2;
  // `\\server\share` gives 8, the index of the separator after the name. A third leading separator
  // means there is no server name.
  if (path.size() >= 3 && is_path_separator(path[0]) && is_path_separator(path[1]) && !is_path_separator(path[2])) {
    std::size_t end = 2;
    while (end < path.size() && !is_path_separator(path[end])) ++end;
    return end;
  }
  return 0;
}

// `C:\a` is absolute, with root 2 and a separator at index 2; `C:a` and `\a` are not.
bool is_absolute_path(const NativePath& path) {
  const std::size_t root = root_name_length(path);
  return root > 0 && path.size() > root && is_path_separator(path[root]);
}

}  // namespace veskor
