#include "base/path_syntax.h"

namespace veskor {

// Paths are bytes: UTF-8 text needs no conversion, and a name that is no
// UTF-8 stays as the kernel gave it.
NativePath native_path(std::string_view utf8) { return NativePath(utf8); }
std::string native_path_utf8(const NativePath& path) { return path; }

bool is_absolute_path(const NativePath& path) { return !path.empty() && path.front() == '/'; }

NativePathChar preferred_path_separator() { return '/'; }
bool is_path_separator(NativePathChar c) { return c == '/'; }
std::size_t root_name_length(const NativePath&) { return 0; }

}  // namespace veskor
