#include "shell/path_text.h"

#include "base/utf16.h"
#include "base/utf8.h"

namespace veskor::shell {

std::string path_text(const std::filesystem::path& path) {
  // path::string() and u8string() throw on such names.
#ifdef _WIN32
  return from_wide(path.native());
#else
  return utf8_sanitize(path.native());
#endif
}

}  // namespace veskor::shell
