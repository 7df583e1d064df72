#include "base/native_path.h"

#include "base/path_syntax.h"

namespace veskor {

NativePath join_path(const NativePath& folder, const NativePath& name) {
  if (folder.empty()) return name;
  if (is_path_separator(folder.back()) || folder.size() == root_name_length(folder)) return folder + name;
  return folder + preferred_path_separator() + name;
}

NativePath parent_path(const NativePath& path) {
  const std::size_t root = root_name_length(path);
  std::size_t end = path.size();
  while (end > root && !is_path_separator(path[end - 1])) --end;  // the last component
  // The separators before it, unless they are the root directory.
  while (end > root + 1 && is_path_separator(path[end - 1])) --end;
  return path.substr(0, end);
}

}  // namespace veskor
