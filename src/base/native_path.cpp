#include "base/native_path.h"

#include "base/ascii.h"
#include "base/utf16.h"

namespace veskor {
namespace {

#ifdef _WIN32
constexpr wchar_t preferred_separator = L'\\';
bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:" or "\\server"; the root directory, if any, follows.
std::size_t root_name_length(const NativePath& path) {
  if (path.size() >= 2 && path[1] == L':' && is_ascii_alpha(path[0])) return 2;
  if (path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) && !is_separator(path[2])) {
    std::size_t end = 2;
    while (end < path.size() && !is_separator(path[end])) ++end;
    return end;
  }
  return 0;
}
#else
constexpr char preferred_separator = '/';
bool is_separator(char c) { return c == '/'; }
std::size_t root_name_length(const NativePath&) { return 0; }
#endif

}  // namespace

#ifdef _WIN32
NativePath native_path(std::string_view utf8) { return to_wide(utf8); }
std::string native_path_utf8(const NativePath& path) { return from_wide(path); }
#else
NativePath native_path(std::string_view utf8) { return NativePath(utf8); }
std::string native_path_utf8(const NativePath& path) { return path; }
#endif

NativePath join_path(const NativePath& folder, const NativePath& name) {
  if (folder.empty()) return name;
  if (is_separator(folder.back()) || folder.size() == root_name_length(folder)) return folder + name;
  return folder + preferred_separator + name;
}

NativePath parent_path(const NativePath& path) {
  const std::size_t root = root_name_length(path);
  std::size_t end = path.size();
  while (end > root && !is_separator(path[end - 1])) --end;  // the last component
  // The separators before it, unless they are the root directory.
  while (end > root + 1 && is_separator(path[end - 1])) --end;
  return path.substr(0, end);
}

bool is_absolute_path(const NativePath& path) {
#ifdef _WIN32
  const std::size_t root = root_name_length(path);
  return root > 0 && path.size() > root && is_separator(path[root]);
#else
  return !path.empty() && path.front() == '/';
#endif
}

}  // namespace veskor
